#pragma once
// Why a pass-through request failed on Linux, from what the system said:
// the errno of open() or of the SG_IO ioctl, or the adapter and driver
// status of a command that did not complete. Pure functions.

#include "platform/failure_reason.h"
#include "platform/linux/scsi_translation.h"

namespace zentrova::platform::linux_backend {

// Host status values (DID_*) that say the device is not there.
inline constexpr std::uint16_t kHostNoConnect = 0x01;
inline constexpr std::uint16_t kHostBadTarget = 0x04;
// The adapter's (DID_TIME_OUT) and the mid layer's (DRIVER_TIMEOUT) word
// for a command the device did not finish within its time-out.
inline constexpr std::uint16_t kHostTimeOut = 0x03;
inline constexpr std::uint16_t kDriverTimeOut = 0x06;

// EPERM, EACCES: needs privilege; EINVAL, ENOTTY, EOPNOTSUPP, ENOSYS: not
// supported; ENOMEDIUM: no medium; ENODEV, ENXIO, ENOENT: the device is
// gone; ETIMEDOUT: timed out; anything else: an I/O error.
FailureReason ReasonOfErrno(int error);

// A command that did not complete (Completed() is false): no connect or a
// bad target is a device gone, a time-out of the adapter or the driver a
// time-out, every other adapter or driver failure an I/O error.
FailureReason ReasonOfIncomplete(const SgOutcome& outcome);

// An ATA PASS-THROUGH command that did not reach the device
// (AtaReachedDevice() is false): refused by the adapter as an unknown
// opcode or field is "not supported", otherwise as ReasonOfIncomplete.
FailureReason ReasonOfAtaRefusal(const SgOutcome& outcome);

// The errno of a failed NVMe admin ioctl. The kernel cancels an admin
// command that reached its time-out (resetting the controller) and the
// ioctl returns EINTR, so that is a time-out here; the rest as
// ReasonOfErrno.
FailureReason ReasonOfNvmeErrno(int error);

}  // namespace zentrova::platform::linux_backend
