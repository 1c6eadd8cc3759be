#pragma once
// This computer, on Windows: the Windows backend over the real calls, and
// the web client over WinINet. The Windows programs inspect the machine
// they run on, and ask the web service, through these. Built on Windows only.

#include <memory>

#include "platform/platform.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

#ifdef _WIN32
std::unique_ptr<WindowsPlatform> MakeLivePlatform();
std::unique_ptr<Web> MakeLiveWeb();
#endif

}  // namespace zentrova::platform::windows
