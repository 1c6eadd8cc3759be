#pragma once
// Why a device request failed, from the Windows error code that
// GetLastError gave, and the error code that stands for a reason (the
// emulated Windows fails its requests with it).

#include <cstdint>
#include <optional>

#include "platform/failure_reason.h"

namespace zentrova::platform::windows {

// ERROR_ACCESS_DENIED: needs privilege (administrator rights);
// ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER: not
// supported; ERROR_NOT_READY, ERROR_NO_MEDIA_IN_DRIVE: no medium;
// ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_DEV_NOT_EXIST,
// ERROR_NO_SUCH_DEVICE, ERROR_DEVICE_NOT_CONNECTED: the device is gone;
// ERROR_SEM_TIMEOUT (a pass-through the port driver ended at its
// time-out), ERROR_TIMEOUT: timed out; ERROR_IO_DEVICE, ERROR_CRC,
// ERROR_OPERATION_ABORTED: an I/O error. Any other code (ERROR_GEN_FAILURE
// among them) says nothing the user can act on.
std::optional<FailureReason> ReasonOfError(std::uint32_t error);

// The error code of a reason; ERROR_GEN_FAILURE for none.
std::uint32_t ErrorOfReason(std::optional<FailureReason> reason);

}  // namespace zentrova::platform::windows
