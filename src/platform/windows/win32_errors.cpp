/*
 * Translates in both directions between Windows error codes and the platform's FailureReason.
 * ReasonOfError groups many codes under one reason and gives no reason for any code it does not
 * list. ErrorOfReason picks one representative code per reason, so a round trip need not return
 * the same code: ERROR_NO_MEDIA_IN_DRIVE becomes kNoMedium, which comes back as ERROR_NOT_READY. A
 * missing reason maps to ERROR_GEN_FAILURE, which ReasonOfError's default maps back to no reason.
 */
#include "platform/windows/win32_errors.h"

#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

std::optional<FailureReason> ReasonOfError(std::uint32_t code) {
  switch (code) {
    case error::kAccessDenied:
      return FailureReason::kNeedsPrivilege;
    case error::kInvalidFunction:
    case error::kNotSupported:
    case error::kInvalidParameter:
      return FailureReason::kNotSupported;
    case error::kNotReady:
    case error::kNoMediaInDrive:
      return FailureReason::kNoMedium;
    case error::kFileNotFound:
    case error::kInvalidHandle:
    case error::kDevNotExist:
    case error::kNoSuchDevice:
    case error::kDeviceNotConnected:
      return FailureReason::kDeviceGone;
    // A pass-through the port driver ended at its time-out
    // (STATUS_IO_TIMEOUT) comes back as ERROR_SEM_TIMEOUT.
    case error::kSemTimeout:
    case error::kTimeout:
      return FailureReason::kTimedOut;
    case error::kIoDevice:
    case error::kCrc:
    case error::kOperationAborted:
      return FailureReason::kIoError;
    default:
      return std::nullopt;
  }
}

std::uint32_t ErrorOfReason(std::optional<FailureReason> reason) {
  // An absent reason gives the generic failure code, which has no case above, so it round-trips to
  // nullopt.
  if (!reason) return error::kGenFailure;
  switch (*reason) {
    case FailureReason::kNeedsPrivilege:
      return error::kAccessDenied;
    case FailureReason::kNotSupported:
      return error::kNotSupported;
    case FailureReason::kNoMedium:
      return error::kNotReady;
    case FailureReason::kDeviceGone:
      return error::kDevNotExist;
    case FailureReason::kIoError:
      return error::kIoDevice;
    case FailureReason::kTimedOut:
      // The semaphore time-out code is the one ReasonOfError lists first for kTimedOut, so it maps
      // back to the same reason.
      return error::kSemTimeout;
  }
  // Reached only when the optional holds a value outside the listed enumerators.
  return error::kGenFailure;
}

}  // namespace zentrova::platform::windows
