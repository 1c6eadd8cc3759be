#pragma once
// The vendor commands of the USB bridges that pass NVMe admin commands to
// the drive behind them: JMicron JMS58x, ASMedia ASM236x and Realtek
// RTL9210. The program's sender and the simulated bridges both use these.
//
// JMicron: 12-byte CDBs  A1 <80h | protocol> 00 <length, 24 bits, high
//   byte first> 00 00 00 00 00 00; three commands per admin command:
//   protocol 0: data-out of the 512-byte command block ("NVME" at 0, the
//               64-byte submission queue entry at 8);
//   protocol 2: data-in of the command's data (3: data-out, 1: no data,
//               length 0);
//   protocol F: data-in of the 512-byte response block ("NVME" at 0, the
//               16-byte completion queue entry at 8).
// ASMedia: 16-byte CDB, data-in: E6 <opcode> 00 <CDW10 bits 7:0> 00 00
//   <CDW10 bits 31:24> <bits 23:16> <CDW13, 4 bytes> <CDW12, 4 bytes>
//   (CDW12 and CDW13 high byte first).
// Realtek: 16-byte CDB, data-in: E4 <length low> <length high> <opcode>
//   <CDW10 bits 7:0> 0..

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zentrova::platform::nvme_bridge_cdb {

inline constexpr std::uint8_t kJmicronOpcode = 0xA1;
inline constexpr std::size_t kJmicronCdbLength = 12;
inline constexpr std::size_t kJmicronProtocolByte = 1;
inline constexpr std::uint8_t kJmicronAdmin = 0x80;  // bit 7: an admin command
inline constexpr std::uint8_t kJmicronProtocolMask = 0x0F;
inline constexpr std::size_t kJmicronLengthAt = 3;  // bytes 3..5, high byte first
inline constexpr std::uint32_t kJmicronMaxLength = 0xFFFFFF;
inline constexpr std::size_t kJmicronBlockBytes = 512;  // command and response blocks
inline constexpr std::size_t kJmicronSignatureAt = 0;
inline constexpr std::uint32_t kJmicronSignature = 0x454D564E;  // "NVME" little endian
inline constexpr std::size_t kJmicronEntryAt = 8;               // submission entry, command block
inline constexpr std::size_t kJmicronCompletionAt = 8;          // completion entry, response block

enum class JmicronProtocol : std::uint8_t {
  kCommand = 0x0,  // the command block, data-out
  kNonData = 0x1,
  kDataIn = 0x2,
  kDataOut = 0x3,
  kResponse = 0xF,  // the response block, data-in
};

// The CDB of one phase (admin commands only).
inline std::array<std::uint8_t, kJmicronCdbLength> JmicronCdb(JmicronProtocol protocol,
                                                              std::uint32_t length) {
  std::array<std::uint8_t, kJmicronCdbLength> cdb{};
  cdb[0] = kJmicronOpcode;
  cdb[kJmicronProtocolByte] = kJmicronAdmin | static_cast<std::uint8_t>(protocol);
  cdb[kJmicronLengthAt] = static_cast<std::uint8_t>(length >> 16);
  cdb[kJmicronLengthAt + 1] = static_cast<std::uint8_t>(length >> 8);
  cdb[kJmicronLengthAt + 2] = static_cast<std::uint8_t>(length);
  return cdb;
}

struct JmicronFields {
  std::uint8_t protocol = 0;  // the low nibble of byte 1
  std::uint32_t length = 0;
};

// The fields of a 12-byte CDB of the JMicron form: an admin command with
// every reserved bit and byte clear (the control byte, 11, is not looked
// at). Nothing for any other form.
inline std::optional<JmicronFields> ReadJmicronCdb(std::span<const std::uint8_t> cdb) {
  constexpr std::size_t kReserved[] = {2, 6, 7, 8, 9, 10};
  if (cdb.size() != kJmicronCdbLength || cdb[0] != kJmicronOpcode) return std::nullopt;
  const std::uint8_t flags = cdb[kJmicronProtocolByte];
  if ((flags & ~kJmicronProtocolMask) != kJmicronAdmin) return std::nullopt;
  for (std::size_t at : kReserved) {
    if (cdb[at] != 0) return std::nullopt;
  }
  return JmicronFields{.protocol = static_cast<std::uint8_t>(flags & kJmicronProtocolMask),
                       .length = (std::uint32_t{cdb[kJmicronLengthAt]} << 16) |
                                 (std::uint32_t{cdb[kJmicronLengthAt + 1]} << 8) |
                                 cdb[kJmicronLengthAt + 2]};
}

inline constexpr std::uint8_t kAsmediaOpcode = 0xE6;
inline constexpr std::size_t kAsmediaNvmeOpcode = 1;
inline constexpr std::size_t kAsmediaCdw10Low = 3;
inline constexpr std::size_t kAsmediaCdw10Top = 6;    // bits 31:24
inline constexpr std::size_t kAsmediaCdw10Upper = 7;  // bits 23:16
inline constexpr std::size_t kAsmediaCdw13 = 8;       // 4 bytes, high byte first
inline constexpr std::size_t kAsmediaCdw12 = 12;      // 4 bytes, high byte first

inline constexpr std::uint8_t kRealtekOpcode = 0xE4;
inline constexpr std::size_t kRealtekLengthLow = 1;
inline constexpr std::size_t kRealtekLengthHigh = 2;
inline constexpr std::size_t kRealtekNvmeOpcode = 3;
inline constexpr std::size_t kRealtekCdw10Low = 4;

inline constexpr std::size_t kLongCdbLength = 16;

}  // namespace zentrova::platform::nvme_bridge_cdb
