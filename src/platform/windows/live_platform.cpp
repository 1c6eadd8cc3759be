/*
 * Builds the live Windows objects: the platform backend, the WinINet web client and the whole-disk
 * set, each constructed over the result of its own MakeRealWin32Api call.
 */
#ifdef _WIN32

#include "platform/windows/live_platform.h"

#include "platform/windows/real_win32_api.h"
#include "platform/windows/windows_disks.h"
#include "platform/windows/wininet_web.h"

namespace zentrova::platform::windows {

std::unique_ptr<WindowsPlatform> MakeLivePlatform() {
  return std::make_unique<WindowsPlatform>(MakeRealWin32Api());
}

std::unique_ptr<Web> MakeLiveWeb() { return std::make_unique<WinInetWeb>(MakeRealWin32Api()); }

std::unique_ptr<BlockDevices> MakeLiveDisks() {
  return std::make_unique<WindowsDisks>(MakeRealWin32Api());
}

}  // namespace zentrova::platform::windows

#endif  // _WIN32
