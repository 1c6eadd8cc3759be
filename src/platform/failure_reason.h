#pragma once
// Why a request to a device failed, as far as a backend can tell: the few
// classes a user can act on. The core treats every failure alike; the
// reason travels to the command trace, the diagnostics and the notes of
// the front ends.

#include <optional>
#include <string_view>

namespace zentrova::platform {

enum class FailureReason {
  kNeedsPrivilege,  // the system refused: run as root (CAP_SYS_RAWIO)
  kNotSupported,    // this device or its adapter does not take the request
  kNoMedium,        // the drive has no medium
  kDeviceGone,      // the device is no longer there
  kIoError,         // the request was sent and went wrong
  kTimedOut,        // the device gave no answer within the request's time-out
};

// Stable lower-case names: "needs-privilege", "not-supported", "no-medium",
// "device-gone", "io-error", "timed-out".
std::string_view ReasonText(FailureReason reason);
// The reason of a name; nothing for any other text.
std::optional<FailureReason> ReasonFromText(std::string_view text);

}  // namespace zentrova::platform
