// For scripts/test-windows: prints what the running Zentrova dialog shows,
// read from its controls by another process: the selected entry's index of
// the device list on the first line; on the second, the screen position of
// the middle of the list's second row ("X Y"); on the third, where the
// list and the report pane are in the window's own picture (the one
// --screenshot writes, frame included): "LEFT TOP WIDTH HEIGHT" of each;
// then the report pane's text (UTF-8). Exit code 1 when no dialog is found.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Area {
  long left, top, width, height;
};

// Where a control is within its window's rectangle.
Area WithinWindow(HWND control, HWND window) {
  RECT outer{}, inner{};
  GetWindowRect(window, &outer);
  GetWindowRect(control, &inner);
  return {inner.left - outer.left, inner.top - outer.top, inner.right - inner.left,
          inner.bottom - inner.top};
}

}  // namespace

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Zentrova V1.5.6.6 Final";
  HWND dialog = FindWindowA(nullptr, title);
  if (!dialog) {
    std::fprintf(stderr, "read_dialog: no window '%s'\n", title);
    return 1;
  }
  constexpr int kDeviceList = 1000;
  constexpr int kPane = 1001;
  const LRESULT selected = SendMessageW(GetDlgItem(dialog, kDeviceList), LB_GETCURSEL, 0, 0);
  HWND list = GetDlgItem(dialog, kDeviceList);
  RECT area{};
  GetWindowRect(list, &area);
  const LRESULT rowHeight = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  const long secondRowX = area.left + 40;
  const long secondRowY = area.top + 2 +
                          static_cast<long>(rowHeight) * (1 - static_cast<long>(top)) +
                          static_cast<long>(rowHeight) / 2;
  HWND pane = GetDlgItem(dialog, kPane);
  const LRESULT length = SendMessageW(pane, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(pane, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  const Area listArea = WithinWindow(list, dialog);
  const Area paneArea = WithinWindow(pane, dialog);
  std::printf("%ld\n%ld %ld\n%ld %ld %ld %ld %ld %ld %ld %ld\n%s\n", static_cast<long>(selected),
              secondRowX, secondRowY, listArea.left, listArea.top, listArea.width, listArea.height,
              paneArea.left, paneArea.top, paneArea.width, paneArea.height, utf8.c_str());
  return 0;
}
