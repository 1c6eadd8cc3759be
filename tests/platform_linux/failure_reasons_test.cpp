// Why a request failed on Linux: errno and SG_IO status to the reason the
// trace and the notes carry.

#include "platform/linux/failure_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/linux/ata_translation.h"

namespace zentrova::platform::linux_backend {
namespace {

// The table pins how ReasonOfErrno folds many errno values into a few reasons: EPERM and EACCES
// both mean privilege is needed, ENODEV, ENXIO and ENOENT all read as the device being gone, and
// EBUSY and ENOMEM get no reason of their own but fall to the general I/O error.
TEST(FailureReasons, ErrnoOfOpenOrIoctl) {
  struct Case {
    int error;
    FailureReason reason;
  };
  for (const Case& c :
       {Case{EPERM, FailureReason::kNeedsPrivilege}, Case{EACCES, FailureReason::kNeedsPrivilege},
        Case{EINVAL, FailureReason::kNotSupported}, Case{ENOTTY, FailureReason::kNotSupported},
        Case{EOPNOTSUPP, FailureReason::kNotSupported}, Case{ENOMEDIUM, FailureReason::kNoMedium},
        Case{ENODEV, FailureReason::kDeviceGone}, Case{ENXIO, FailureReason::kDeviceGone},
        Case{ENOENT, FailureReason::kDeviceGone}, Case{EIO, FailureReason::kIoError},
        Case{EBUSY, FailureReason::kIoError}, Case{ENOMEM, FailureReason::kIoError},
        Case{ETIMEDOUT, FailureReason::kTimedOut}}) {
    // Streaming c.error prints the errno number of a failing row, which the loop would otherwise
    // hide.
    EXPECT_EQ(ReasonOfErrno(c.error), c.reason) << c.error;
  }
  // An NVMe admin command the kernel cancelled at its time-out.
  EXPECT_EQ(ReasonOfNvmeErrno(EINTR), FailureReason::kTimedOut);
  // Besides the EINTR case, the NVMe mapping is checked to keep the shared meaning of EACCES.
  EXPECT_EQ(ReasonOfNvmeErrno(EACCES), FailureReason::kNeedsPrivilege);
}

// Each row sets only one of host or driver status and leaves the other zero, so every expected
// reason comes from a single status field.
TEST(FailureReasons, CommandsThatDidNotComplete) {
  struct Case {
    std::uint16_t host, driver;
    FailureReason reason;
  };
  for (const Case& c : {Case{kHostNoConnect, 0, FailureReason::kDeviceGone},
                        Case{kHostBadTarget, 0, FailureReason::kDeviceGone},
                        Case{0x02, 0, FailureReason::kIoError},  // bus busy
                        Case{kHostTimeOut, 0, FailureReason::kTimedOut},
                        Case{0x08, 0, FailureReason::kIoError},  // reset
                        Case{0, kDriverTimeOut, FailureReason::kTimedOut},
                        Case{0, 0x16, FailureReason::kTimedOut},    // with a suggestion
                        Case{0, 0x04, FailureReason::kIoError}}) {  // DRIVER_ERROR
    SgOutcome o;
    o.hostStatus = c.host;
    o.driverStatus = c.driver;
    // ASSERT rather than EXPECT: ReasonOfIncomplete is asked only about outcomes that did not
    // complete, so a row that counts as completed stops the test instead of checking a meaningless
    // reason.
    ASSERT_FALSE(Completed(o));
    EXPECT_EQ(ReasonOfIncomplete(o), c.reason) << c.host << "/" << c.driver;
  }
}

TEST(FailureReasons, AnAdapterThatRefusesAtaPassThroughIsNotSupported) {
  SgOutcome refused;
  refused.scsiStatus = kScsiCheckCondition;
  // A check condition with sense data is how the adapter's refusal arrives; both sense layouts
  // below must give the same answer.
  refused.driverStatus = kDriverSense;
  // Fixed and descriptor sense: ILLEGAL REQUEST, invalid opcode / invalid field.
  for (const auto& sense :
       {std::vector<std::uint8_t>{0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00},
        std::vector<std::uint8_t>{0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0}}) {
    refused.sense = sense;
    // These outcomes must not count as the ATA command reaching the drive, so the reason comes
    // from the refusal and not from any device answer.
    ASSERT_FALSE(AtaReachedDevice(refused));
    EXPECT_EQ(ReasonOfAtaRefusal(refused), FailureReason::kNotSupported);
  }
  // With no sense data at all, a host status of no connection still yields device-gone, so the
  // refusal mapping looks at host status too.
  SgOutcome gone;
  gone.hostStatus = kHostNoConnect;
  EXPECT_EQ(ReasonOfAtaRefusal(gone), FailureReason::kDeviceGone);
}

// Names are checked in both directions, so a reason written as text into a trace or note reads
// back as the same reason.
TEST(FailureReasons, NamesAreStable) {
  for (const auto& [reason, name] : {std::pair{FailureReason::kNeedsPrivilege, "needs-privilege"},
                                     std::pair{FailureReason::kNotSupported, "not-supported"},
                                     std::pair{FailureReason::kNoMedium, "no-medium"},
                                     std::pair{FailureReason::kDeviceGone, "device-gone"},
                                     std::pair{FailureReason::kIoError, "io-error"},
                                     std::pair{FailureReason::kTimedOut, "timed-out"}}) {
    EXPECT_EQ(ReasonText(reason), name);
    EXPECT_EQ(ReasonFromText(name), reason);
  }
  // Text that is not one of the listed names gives an empty result, not the nearest reason.
  EXPECT_FALSE(ReasonFromText("needs root"));
}

}  // namespace
}  // namespace zentrova::platform::linux_backend
