#pragma once
// The USB topology walk: host controllers 0 to 9, their root hubs and every
// hub below them, one record per device connected to a port:
//   bcdUSB#idVendor#idProduct#bcdDevice[#manufacturer][#product][#serial]
//   [#configuration]#<bMaxPower x 2>#mA
// The four descriptor values are "%4.4x"; the strings appear only for
// non-zero indexes; the power tokens only when the configuration
// descriptor was read.

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "platform/platform.h"
#include "usb/usb_state.h"

namespace zentrova::usb {

// Host controller numbers that are tried.
inline constexpr int kHostControllerCount = 10;

// The deepest hub walked, counted below the root hub (a hub on a root port
// is at depth 1). USB allows five hubs in a chain below the root hub; two
// more are tolerated. A hub deeper than this is neither listed nor opened,
// so a tree that names its own hub again, or never ends, ends here.
inline constexpr int kMaxHubDepth = 7;

// Walk result codes for a host controller whose walk failed. The boundary
// does not report the system's error number, so the code names the step:
// a path that did not open, or a request that failed.
inline constexpr std::uint32_t kErrorOpenFailed = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kErrorRequestFailed = 31;  // ERROR_GEN_FAILURE

// Walks every host controller (while the walk result code is 0), appends
// the records to the USB device list and returns a copy of the whole list.
std::vector<std::string> WalkUsbDevices(UsbState& state, platform::Platform& platform,
                                        const core::Diagnostics& diagnostics);

}  // namespace zentrova::usb
