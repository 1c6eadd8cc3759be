#pragma once
// This computer, on Windows: the Windows backend over the real calls, the
// web client over WinINet and the whole disks for block writes. The Windows
// programs inspect the machine they run on, ask the web service and verify
// a disk's capacity through these. Built on Windows only.

#include <memory>

#include "platform/block_device.h"
#include "platform/platform.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

#ifdef _WIN32
std::unique_ptr<WindowsPlatform> MakeLivePlatform();
std::unique_ptr<Web> MakeLiveWeb();
// The whole disks, for the capacity verification.
std::unique_ptr<BlockDevices> MakeLiveDisks();
#endif

}  // namespace zentrova::platform::windows
