// Windows error codes and failure reasons: what the backend reads from
// GetLastError, and the code the emulated Windows fails a request with,
// which must read back as the same reason.

#include "platform/windows/win32_errors.h"

#include <gtest/gtest.h>

#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {
namespace {

TEST(Win32Errors, EveryReasonReadsBackFromItsCode) {
  for (const FailureReason reason :
       {FailureReason::kNeedsPrivilege, FailureReason::kNotSupported, FailureReason::kNoMedium,
        FailureReason::kDeviceGone, FailureReason::kIoError, FailureReason::kTimedOut}) {
    EXPECT_EQ(ReasonOfError(ErrorOfReason(reason)), reason) << ReasonText(reason);
  }
  EXPECT_EQ(ErrorOfReason(std::nullopt), error::kGenFailure);
  EXPECT_EQ(ReasonOfError(error::kGenFailure), std::nullopt);
}

TEST(Win32Errors, APassThroughEndedAtItsTimeOutIsATimeOut) {
  // STATUS_IO_TIMEOUT of the port driver, and the plain time-out code.
  EXPECT_EQ(ReasonOfError(error::kSemTimeout), FailureReason::kTimedOut);
  EXPECT_EQ(ReasonOfError(error::kTimeout), FailureReason::kTimedOut);
  // A request cancelled for another reason says nothing about time.
  EXPECT_EQ(ReasonOfError(error::kOperationAborted), FailureReason::kIoError);
}

}  // namespace
}  // namespace zentrova::platform::windows
