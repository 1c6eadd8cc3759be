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
    default:
      return FailureReason::kIoError;
  }
}

FailureReason ReasonOfIncomplete(const SgOutcome& outcome) {
  if (outcome.hostStatus == kHostNoConnect || outcome.hostStatus == kHostBadTarget) {
    return FailureReason::kDeviceGone;
  }
  return FailureReason::kIoError;
}

FailureReason ReasonOfAtaRefusal(const SgOutcome& outcome) {
  return Completed(outcome) ? FailureReason::kNotSupported : ReasonOfIncomplete(outcome);
}

}  // namespace zentrova::platform::linux_backend
