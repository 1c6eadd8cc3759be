#ifdef _WIN32

#include "platform/windows/live_platform.h"

#include "platform/windows/real_win32_api.h"

namespace zentrova::platform::windows {

std::unique_ptr<WindowsPlatform> MakeLivePlatform() {
  return std::make_unique<WindowsPlatform>(MakeRealWin32Api());
}

}  // namespace zentrova::platform::windows

#endif  // _WIN32
