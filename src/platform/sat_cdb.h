#pragma once
// ATA PASS-THROUGH, the SCSI commands that carry one ATA command through a
// SCSI / ATA translation layer (a USB-to-SATA bridge, the kernel's libata,
// a SAS HBA): the one layout that the Linux backend and the bridged-disk
// sender build and the simulated bridge reads.
//
//   ATA PASS-THROUGH (16), 85h               ATA PASS-THROUGH (12), A1h
//   byte   field                             byte  field
//   0      operation code                    0     operation code
//   1      protocol (bits 4:1), extend (0)   1     protocol (bits 4:1)
//   2      flags                             2     flags
//   3, 4   features (15:8, 7:0)              3     features
//   5, 6   sector count (15:8, 7:0)          4     sector count
//   7, 8   LBA low (15:8, 7:0)               5     LBA low
//   9, 10  LBA mid (15:8, 7:0)               6     LBA mid
//   11, 12 LBA high (15:8, 7:0)              7     LBA high
//   13     device                            8     device
//   14     command                           9     command
//   15     control                           11    control
//
// Flags: bit 5 CK_COND (return the ATA registers in sense data, also after
// a command that succeeded), bit 3 T_DIR (1: from the device), bit 2
// BYT_BLOK (1: the length counts blocks), bits 1:0 T_LENGTH (where the
// length is: 0 no data, 1 features, 2 sector count, 3 elsewhere). The
// 12-byte form has no extend bit: it carries 28-bit commands only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/direction.h"

namespace zentrova::platform::sat {

inline constexpr std::uint8_t kOpcode16 = 0x85;
inline constexpr std::uint8_t kOpcode12 = 0xA1;
inline constexpr std::size_t kCdbLength16 = 16;
inline constexpr std::size_t kCdbLength12 = 12;

inline constexpr std::size_t kProtocolByte = 1;
inline constexpr unsigned kProtocolShift = 1;
inline constexpr std::uint8_t kProtocolMask = 0x0F;
inline constexpr std::uint8_t kExtend = 0x01;

inline constexpr std::size_t kFlagsByte = 2;
inline constexpr std::uint8_t kCheckCondition = 0x20;   // CK_COND
inline constexpr std::uint8_t kFromDevice = 0x08;       // T_DIR
inline constexpr std::uint8_t kLengthInBlocks = 0x04;   // BYT_BLOK
inline constexpr std::uint8_t kLengthFieldMask = 0x03;  // T_LENGTH
inline constexpr std::uint8_t kLengthInSectorCount = 0x02;

// Protocol numbers.
inline constexpr std::uint8_t kNonData = 3;
inline constexpr std::uint8_t kPioDataIn = 4;
inline constexpr std::uint8_t kPioDataOut = 5;
inline constexpr std::uint8_t kDma = 6;

// Where each register stands: the low byte of a 16-byte CDB's register
// pair (its high byte is the byte before), and the byte of a 12-byte CDB.
namespace at16 {
inline constexpr std::size_t kFeatures = 4;
inline constexpr std::size_t kSectorCount = 6;
inline constexpr std::size_t kLbaLow = 8;
inline constexpr std::size_t kLbaMid = 10;
inline constexpr std::size_t kLbaHigh = 12;
inline constexpr std::size_t kDevice = 13;
inline constexpr std::size_t kCommand = 14;
}  // namespace at16
namespace at12 {
inline constexpr std::size_t kFeatures = 3;
inline constexpr std::size_t kSectorCount = 4;
inline constexpr std::size_t kLbaLow = 5;
inline constexpr std::size_t kLbaMid = 6;
inline constexpr std::size_t kLbaHigh = 7;
inline constexpr std::size_t kDevice = 8;
inline constexpr std::size_t kCommand = 9;
}  // namespace at12

// The registers of an ATA command: features, sector count, LBA low, LBA
// mid, LBA high, device, command (the order of the ATA request's task
// file). The previous registers of a 48-bit command use the first five.
using Registers = std::array<std::uint8_t, 7>;
inline constexpr std::size_t kSectorCountRegister = 1;

struct Command {
  std::uint8_t protocol = kNonData;
  // The data phase; a transfer is counted in 512-byte blocks by the sector
  // count register.
  Direction direction = Direction::kNone;
  Registers registers{};
  // A 48-bit command's high-order bytes (sets the extend bit).
  std::optional<Registers> previous;
  bool checkCondition = false;
  bool operator==(const Command&) const = default;
};

using Cdb = std::array<std::uint8_t, kCdbLength16>;

// The ATA PASS-THROUGH (16) of a command.
Cdb Build(const Command& command);

// What either form carries; nothing when the bytes are neither ATA
// PASS-THROUGH (16) nor (12). Any protocol and flags are read; what a
// bridge takes is the bridge's choice.
struct Parsed {
  std::size_t cdbLength = kCdbLength16;
  std::uint8_t protocol = 0;
  bool extend = false;
  bool checkCondition = false;
  bool fromDevice = false;
  bool lengthInBlocks = false;
  std::uint8_t lengthField = 0;  // T_LENGTH
  Registers registers{};
  Registers previous{};  // 16-byte form only
};
std::optional<Parsed> Parse(std::span<const std::uint8_t> cdb);

}  // namespace zentrova::platform::sat
