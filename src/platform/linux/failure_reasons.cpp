/*
 * Maps the errno of a failed call, or the host and driver status of an incomplete command, to a
 * FailureReason. Each function is a pure lookup, with an I/O error as the fallback.
 */
#include "platform/linux/failure_reasons.h"

#include <cerrno>

namespace zentrova::platform::linux_backend {

FailureReason ReasonOfErrno(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
      return FailureReason::kNeedsPrivilege;
    case EINVAL:
    case ENOTTY:
    case EOPNOTSUPP:
    case ENOSYS:
      return FailureReason::kNotSupported;
    case ENOMEDIUM:
      return FailureReason::kNoMedium;
    case ENODEV:
    case ENXIO:
    case ENOENT:
      return FailureReason::kDeviceGone;
    case ETIMEDOUT:
      return FailureReason::kTimedOut;
    default:
      return FailureReason::kIoError;
  }
}

FailureReason ReasonOfIncomplete(const SgOutcome& outcome) {
  if (outcome.hostStatus == kHostNoConnect || outcome.hostStatus == kHostBadTarget) {
    return FailureReason::kDeviceGone;
  }
  if (outcome.hostStatus == kHostTimeOut ||
      (outcome.driverStatus & kDriverStatusMask) == kDriverTimeOut) {
    return FailureReason::kTimedOut;
  }
  return FailureReason::kIoError;
}

FailureReason ReasonOfAtaRefusal(const SgOutcome& outcome) {
  // A refused command that still completed means the adapter itself answered, which is taken as
  // not supported.
  return Completed(outcome) ? FailureReason::kNotSupported : ReasonOfIncomplete(outcome);
}

FailureReason ReasonOfNvmeErrno(int error) {
  return error == EINTR ? FailureReason::kTimedOut : ReasonOfErrno(error);
}

}  // namespace zentrova::platform::linux_backend
