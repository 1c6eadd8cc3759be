#pragma once
// The attribute table of a READ SMART DATA answer, joined with the
// thresholds of READ SMART THRESHOLDS (512 bytes each, the same 30 slots
// of 12 bytes from byte 2). A slot whose ID is 0 is empty. Bytes outside
// what was given read as 0.
//
//   data slot        threshold slot
//   0      ID        0      ID
//   1-2    flags     1      threshold
//   3      value     2-11   reserved
//   4      worst
//   5-10   raw value, little-endian
//   11     reserved
//
// Flag bit 0 marks a pre-failure attribute: its value at or below its
// threshold foretells a failure. A threshold of 0 never fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zentrova::ata {

namespace smart_table {
inline constexpr std::size_t kFirstSlot = 2;
inline constexpr std::size_t kSlotBytes = 12;
inline constexpr std::size_t kSlots = 30;
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kFlags = 1;
inline constexpr std::size_t kValue = 3;
inline constexpr std::size_t kWorst = 4;
inline constexpr std::size_t kRaw = 5;
inline constexpr std::size_t kRawBytes = 6;
inline constexpr std::size_t kThreshold = 1;
inline constexpr std::uint16_t kPrefailureFlag = 0x0001;
}  // namespace smart_table

struct SmartAttribute {
  std::uint8_t id = 0;
  std::uint16_t flags = 0;
  std::uint8_t value = 0;
  std::uint8_t worst = 0;
  std::array<std::uint8_t, smart_table::kRawBytes> raw{};
  // When the thresholds were read and name this ID.
  std::optional<std::uint8_t> threshold;

  bool Prefailure() const { return (flags & smart_table::kPrefailureFlag) != 0; }
  // The six raw bytes as one number.
  std::uint64_t Raw48() const;
  bool operator==(const SmartAttribute&) const = default;
};

// The attributes in slot order; `thresholds` may be empty (not read).
std::vector<SmartAttribute> DecodeSmartAttributes(std::span<const std::uint8_t> data,
                                                  std::span<const std::uint8_t> thresholds);

const SmartAttribute* FindAttribute(std::span<const SmartAttribute> attributes, std::uint8_t id);

}  // namespace zentrova::ata
