#pragma once
// The vendor commands of the USB bridges that pass NVMe admin commands to
// the drive behind them, as their makers' public descriptions give them:
// JMicron JMS58x, ASMedia ASM236x and Realtek RTL9210. The program's
// sender and the simulated bridges both use these.
//
// JMicron: A1 <phase> 00 <length high> <length low> 0.. (12 bytes); phase
//   80 takes a 512-byte block ("NVME" at 0, the submission entry at 8),
//   phase 82 returns the data.
// ASMedia: E6 <opcode> 00 <CDW10 bits 7:0> 00 00 <bits 31:24> <bits 23:16> 0..
// Realtek: E4 <length low> <length high> <opcode> <CDW10 bits 7:0> 0..

#include <cstddef>
#include <cstdint>

namespace zentrova::platform::nvme_bridge_cdb {

inline constexpr std::uint8_t kJmicronOpcode = 0xA1;
inline constexpr std::uint8_t kJmicronSendCommand = 0x80;
inline constexpr std::uint8_t kJmicronDataIn = 0x82;
inline constexpr std::size_t kJmicronCdbLength = 12;
inline constexpr std::size_t kJmicronLengthHigh = 3;
inline constexpr std::size_t kJmicronLengthLow = 4;
inline constexpr std::size_t kJmicronBlockBytes = 512;
inline constexpr std::size_t kJmicronEntryAt = 8;
inline constexpr std::uint32_t kJmicronSignature = 0x454D564E;  // "NVME" little endian

inline constexpr std::uint8_t kAsmediaOpcode = 0xE6;
inline constexpr std::size_t kAsmediaNvmeOpcode = 1;
inline constexpr std::size_t kAsmediaCdw10Low = 3;
inline constexpr std::size_t kAsmediaCdw10Top = 6;    // bits 31:24
inline constexpr std::size_t kAsmediaCdw10Upper = 7;  // bits 23:16

inline constexpr std::uint8_t kRealtekOpcode = 0xE4;
inline constexpr std::size_t kRealtekLengthLow = 1;
inline constexpr std::size_t kRealtekLengthHigh = 2;
inline constexpr std::size_t kRealtekNvmeOpcode = 3;
inline constexpr std::size_t kRealtekCdw10Low = 4;

inline constexpr std::size_t kLongCdbLength = 16;

}  // namespace zentrova::platform::nvme_bridge_cdb
