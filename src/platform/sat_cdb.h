#pragma once
// ATA PASS-THROUGH (16), the SCSI command that carries one ATA command
// through a SCSI / ATA translation layer (a USB-to-SATA bridge, a SAS HBA):
// the layout the program's sender builds and the simulated bridge reads.
//
//   byte  field
//   0     operation code 85h
//   1     bits 4:1 protocol, bit 0 extend (48-bit registers)
//   2     bit 5 CK_COND, bit 3 T_DIR (1: from the device), bit 2 BYTE_BLOCK
//         (1: the length counts blocks), bits 1:0 T_LENGTH (where the
//         length is: 0 none, 1 features, 2 sector count)
//   3-4   features (15:8, 7:0)
//   5-6   sector count (15:8, 7:0)
//   7-12  LBA low, mid and high, each as (15:8, 7:0)
//   13    device
//   14    command
//   15    control
//
// Only the 28-bit form is built: the high bytes stay zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zentrova::platform::sat {

inline constexpr std::uint8_t kOpcode16 = 0x85;
inline constexpr std::size_t kCdbLength16 = 16;

inline constexpr std::size_t kProtocolByte = 1;
inline constexpr unsigned kProtocolShift = 1;
inline constexpr std::uint8_t kProtocolMask = 0x0F;
inline constexpr std::uint8_t kExtend = 0x01;

inline constexpr std::size_t kFlagsByte = 2;
inline constexpr std::uint8_t kCheckCondition = 0x20;
inline constexpr std::uint8_t kFromDevice = 0x08;
inline constexpr std::uint8_t kLengthInBlocks = 0x04;
inline constexpr std::uint8_t kLengthFieldMask = 0x03;
inline constexpr std::uint8_t kLengthInSectorCount = 0x02;

inline constexpr std::size_t kFeatures = 4;
inline constexpr std::size_t kSectorCount = 6;
inline constexpr std::size_t kLbaLow = 8;
inline constexpr std::size_t kLbaMid = 10;
inline constexpr std::size_t kLbaHigh = 12;
inline constexpr std::size_t kDevice = 13;
inline constexpr std::size_t kCommand = 14;

enum class Protocol : std::uint8_t {
  kNonData = 3,
  kPioDataIn = 4,
  kPioDataOut = 5,
};

// The registers of a 28-bit ATA command: features, sector count, LBA low,
// LBA mid, LBA high, device, command (the order of the ATA request's task
// file).
using Registers = std::array<std::uint8_t, 7>;

struct Command {
  Protocol protocol = Protocol::kNonData;
  Registers registers{};
  bool operator==(const Command&) const = default;
};

using Cdb = std::array<std::uint8_t, kCdbLength16>;

// The CDB of a command; a data transfer is counted in 512-byte blocks by
// the sector count register.
Cdb Build(const Command& command);

// The command a CDB carries: nothing when it is not ATA PASS-THROUGH (16).
// `Parse` reads any protocol number; a bridge refuses those it does not
// take (see Supported).
struct Parsed {
  std::uint8_t protocol = 0;
  bool extend = false;
  bool fromDevice = false;
  bool lengthInSectorCount = false;
  Registers registers{};
};
std::optional<Parsed> Parse(std::span<const std::uint8_t> cdb);

// A 28-bit PIO or non-data command whose transfer direction and length
// field agree with its protocol: the forms Build makes.
std::optional<Command> Supported(const Parsed& parsed);

}  // namespace zentrova::platform::sat
