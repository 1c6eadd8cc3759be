#pragma once
// The seam over the real Windows: each call forwarded to the system.
// Built on Windows only.

#include <memory>

#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

#ifdef _WIN32
std::unique_ptr<Win32Api> MakeRealWin32Api();
#endif

}  // namespace zentrova::platform::windows
