#pragma once
// Byte layouts of the two pass-through request blocks, in the 32-bit layout
// of the original platform. The core fills them; backends read them and
// write back what the system returns through the codec of
// request_codec.h. All multi-byte fields are little-endian.
//
// SCSI request (80 bytes): SCSI_PASS_THROUGH_DIRECT header, gap, sense area
//   offset size field
//   0      2    Length              44, the size of the header
//   2      1    ScsiStatus          [out] returned by the device
//   3      1    PathId              0
//   4      1    TargetId            1
//   5      1    Lun                 0
//   6      1    CdbLength           per command: 1, 6, 8, 9, 10, 12 or 16
//   7      1    SenseInfoLength     24
//   8      1    DataIn              1 data-in, 0 data-out, 2 no transfer
//   9      3    (alignment)
//   12     4    DataTransferLength  [in] bytes to transfer, [out] transferred
//   16     4    TimeOutValue        seconds
//   20     4    DataBuffer          cannot hold a 64-bit address: the buffer
//                                   travels beside the block instead
//   24     4    SenseInfoOffset     48
//   28     16   Cdb                 bytes beyond CdbLength keep old values
//   44     4    (gap)
//   48     32   sense area          [out] up to SenseInfoLength bytes
//
// ATA request (40 bytes): ATA_PASS_THROUGH_DIRECT
//   0      2    Length              40
//   2      2    AtaFlags            2 data-in, 4 data-out
//   4      1    PathId, 5 TargetId, 6 Lun, 7 ReservedAsUchar
//   8      4    DataTransferLength  512
//   12     4    TimeOutValue        seconds
//   16     4    ReservedAsUlong
//   20     4    DataBuffer          (see above)
//   24     8    PreviousTaskFile
//   32     8    CurrentTaskFile     features, sector count, LBA low, LBA mid,
//                                   LBA high, device, command, reserved;
//                                   [out] status in the command byte

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

namespace zentrova::platform {

namespace scsi_block {
inline constexpr std::size_t kSize = 80;
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kScsiStatus = 2;
inline constexpr std::size_t kPathId = 3;
inline constexpr std::size_t kTargetId = 4;
inline constexpr std::size_t kLun = 5;
inline constexpr std::size_t kCdbLength = 6;
inline constexpr std::size_t kSenseInfoLength = 7;
inline constexpr std::size_t kDataIn = 8;
inline constexpr std::size_t kDataTransferLength = 12;
inline constexpr std::size_t kTimeOutValue = 16;
inline constexpr std::size_t kDataBuffer = 20;
inline constexpr std::size_t kSenseInfoOffset = 24;
inline constexpr std::size_t kCdb = 28;
inline constexpr std::size_t kCdbCapacity = 16;
inline constexpr std::size_t kSenseArea = 48;
inline constexpr std::size_t kSenseAreaSize = 32;
inline constexpr std::uint16_t kHeaderLength = 44;

// DataIn values.
inline constexpr std::uint8_t kDataOut = 0;
inline constexpr std::uint8_t kDataInDirection = 1;
inline constexpr std::uint8_t kNoData = 2;

// ScsiStatus values.
inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;

// The CDB lengths a request may carry.
constexpr bool IsValidCdbLength(std::size_t n) {
  return n == 1 || n == 6 || n == 8 || n == 9 || n == 10 || n == 12 || n == 16;
}
}  // namespace scsi_block

namespace ata_block {
inline constexpr std::size_t kSize = 40;
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kAtaFlags = 2;
inline constexpr std::size_t kPathId = 4;
inline constexpr std::size_t kTargetId = 5;
inline constexpr std::size_t kLun = 6;
inline constexpr std::size_t kDataTransferLength = 8;
inline constexpr std::size_t kTimeOutValue = 12;
inline constexpr std::size_t kDataBuffer = 20;
inline constexpr std::size_t kPreviousTaskFile = 24;
inline constexpr std::size_t kCurrentTaskFile = 32;
inline constexpr std::size_t kTaskFileBytes = 7;  // features .. command
inline constexpr std::size_t kCommandByte = kCurrentTaskFile + 6;

// Positions in a task file: on the way in features .. command, on the way
// out error .. status.
inline constexpr std::size_t kFeatures = 0;
inline constexpr std::size_t kError = 0;
inline constexpr std::size_t kSectorCount = 1;
inline constexpr std::size_t kLbaLow = 2;
inline constexpr std::size_t kLbaMid = 3;
inline constexpr std::size_t kLbaHigh = 4;
inline constexpr std::size_t kDevice = 5;
inline constexpr std::size_t kCommand = 6;
inline constexpr std::size_t kStatus = 6;

// AtaFlags bits.
inline constexpr std::uint16_t kFlagDataIn = 2;
inline constexpr std::uint16_t kFlagDataOut = 4;
inline constexpr std::uint16_t kFlag48Bit = 0x08;
inline constexpr std::uint16_t kFlagUseDma = 0x10;
// Status register bits returned in the command byte.
inline constexpr std::uint8_t kStatusError = 0x01;         // ERR
inline constexpr std::uint8_t kStatusSeekComplete = 0x10;  // DSC
inline constexpr std::uint8_t kStatusDeviceFault = 0x20;   // DF
inline constexpr std::uint8_t kStatusReady = 0x40;         // DRDY
// Error register bits returned in the features byte.
inline constexpr std::uint8_t kErrorAbort = 0x04;  // ABRT
// The status of a completed command, and of one the device aborted (51h).
inline constexpr std::uint8_t kStatusCompleted = kStatusReady | kStatusSeekComplete;
inline constexpr std::uint8_t kStatusAborted = kStatusCompleted | kStatusError;

// True when a returned status says the command failed (the device aborted
// it, or is in fault): its data, if any, is no answer.
constexpr bool StatusReportsFailure(std::uint8_t status) {
  return (status & (kStatusError | kStatusDeviceFault)) != 0;
}

}  // namespace ata_block

}  // namespace zentrova::platform
