#pragma once
// The ATA registers that a SCSI / ATA translation layer returns in sense
// data after ATA PASS-THROUGH (sat_cdb.h): read back by the Linux backend
// and the bridged-disk sender, written by the simulated bridge. One reader
// and one writer of both forms.
//
// Descriptor format (sense_data.h) with the ATA status return descriptor:
//   offset size field
//   0      1    descriptor type 09h
//   1      1    additional length 0Ch
//   2      1    bit 0 extend
//   3      1    error
//   4, 5   2    sector count (15:8, 7:0)
//   6, 7   2    LBA low (15:8, 7:0)
//   8, 9   2    LBA mid (15:8, 7:0)
//   10, 11 2    LBA high (15:8, 7:0)
//   12     1    device
//   13     1    status
//
// Fixed format, with the information field marked valid or the additional
// sense "ATA PASS-THROUGH INFORMATION AVAILABLE" (ASC 00h, ASCQ 1Dh): the
// information field (bytes 3 to 6) holds error, status, device and sector
// count, and bytes 9 to 11 of the command-specific information LBA low,
// mid and high.
//
// After a command that succeeded with CK_COND set, the sense key is
// RECOVERED ERROR with ASC/ASCQ 00h/1Dh; after one the device failed, the
// key tells the error (ABORTED COMMAND for an abort).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/request_codec.h"

namespace zentrova::platform::sat {

inline constexpr std::uint8_t kStatusReturnDescriptor = 0x09;
inline constexpr std::uint8_t kAscNone = 0x00;
inline constexpr std::uint8_t kAscqInformationAvailable = 0x1D;

// The returned registers as a current task file (error, sector count, LBA
// low, mid, high, device, status); nothing when the sense holds none.
std::optional<TaskFile> ReturnedRegisters(std::span<const std::uint8_t> sense);

// The ATA registers a pass-through left, from the SCSI status and the sense
// it returned: the returned registers, and after a check condition whose
// sense key reports an error (neither NO SENSE nor RECOVERED ERROR, or no
// sense to read) a status with the error bit (and ABRT when the device
// gave no error code), unless the returned status itself shows a completed
// command (ready, not busy, no fault, no error). Nothing after a command that
// returned no registers and no error.
std::optional<TaskFile> OutcomeRegisters(std::uint8_t scsiStatus,
                                         std::span<const std::uint8_t> sense);

// Descriptor-format sense with the sense key, ASC, ASCQ and the ATA status
// return descriptor of `registers` (a current task file) as its only
// descriptor.
std::vector<std::uint8_t> StatusReturnSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                                            const TaskFile& registers);

}  // namespace zentrova::platform::sat
