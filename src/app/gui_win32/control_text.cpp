/*
 * Widens 8-bit texts to UTF-16 for Win32 controls. GBK text is decoded to UTF-8 first. UTF-8 is
 * measured by one conversion call and then written into a buffer of exactly that size.
 */
#include "app/gui_win32/control_text.h"

#include <windows.h>

#include "service/gbk_decode.h"

namespace zentrova::gui_win32 {

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
  return wide;
}

std::wstring FromGbk(std::string_view text) { return FromUtf8(service::GbkToUtf8(text)); }

std::wstring AsRichEditText(std::wstring text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb" becomes "a\rb": the \r of a pair is skipped and its \n is written as \r. A lone
    // "\n" also becomes "\r", and a lone "\r" stays as it is.
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    out.push_back(text[i] == L'\n' ? L'\r' : text[i]);
  }
  return out;
}

}  // namespace zentrova::gui_win32
