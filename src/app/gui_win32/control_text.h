#pragma once
// The system's 8-bit texts (GBK, code page 936) as UTF-16 for the Win32
// controls, on any system locale; and UTF-8 texts of the program's own.

#include <string>
#include <string_view>

namespace zentrova::gui_win32 {

std::wstring FromGbk(std::string_view text);
std::wstring FromUtf8(std::string_view text);

// The text as a rich-edit control holds it: each "\r\n" is one "\r".
std::wstring AsRichEditText(std::wstring text);

}  // namespace zentrova::gui_win32
