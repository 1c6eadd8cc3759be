#include "app/gui_win32/screenshot.h"

// GDI+ needs the COM types of objidl.h, and the min and max that NOMINMAX
// takes away.
#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "app/gui_win32/control_text.h"

namespace zentrova::gui_win32 {

namespace {

// GDI+ for the life of the object.
class GdiPlus {
 public:
  GdiPlus() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiPlus() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiPlus(const GdiPlus&) = delete;
  GdiPlus& operator=(const GdiPlus&) = delete;
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

bool PngEncoder(CLSID& encoder) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<std::byte> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring_view(codecs[i].MimeType) == L"image/png") {
      encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// The window's own picture, frame included, from its surface rather than
// from the screen: nothing covering it shows.
HBITMAP CopyWindow(HWND window) {
  RECT area;
  GetWindowRect(window, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC source = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return bitmap;
}

}  // namespace

bool WriteWindowPng(HWND window, const std::string& file) {
  GdiPlus gdiPlus;
  CLSID encoder;
  if (!gdiPlus.ok() || !PngEncoder(encoder)) return false;
  HBITMAP bitmap = CopyWindow(window);
  bool written = false;
  {
    Gdiplus::Bitmap picture(bitmap, nullptr);
    written = picture.Save(FromUtf8(file).c_str(), &encoder, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bitmap);
  return written;
}

}  // namespace zentrova::gui_win32
