#pragma once
// SCSI sense data, as devices return it after a CHECK CONDITION: the two
// layouts, the keys the backends tell apart, and one decoder and one
// builder.
//
// Fixed format (response code 0x70 current, 0x71 deferred)
//   offset size field
//   0      1    response code (bit 7: the information field is valid)
//   2      1    sense key (bits 3:0)
//   3      4    information
//   7      1    additional length       bytes after this one
//   8      4    command-specific information
//   12     1    additional sense code (ASC)
//   13     1    ASC qualifier
//
// Descriptor format (response code 0x72 current, 0x73 deferred)
//   0      1    response code
//   1      1    sense key (bits 3:0)
//   2      1    ASC
//   3      1    ASC qualifier
//   7      1    additional length       bytes of descriptors
//   8      ...  descriptors: type, length of the rest, the rest

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zentrova::platform::sense {

inline constexpr std::uint8_t kResponseCodeMask = 0x7F;
inline constexpr std::uint8_t kInformationValid = 0x80;  // fixed format, byte 0
inline constexpr std::uint8_t kFixedCurrent = 0x70;
inline constexpr std::uint8_t kFixedDeferred = 0x71;
inline constexpr std::uint8_t kDescriptorCurrent = 0x72;
inline constexpr std::uint8_t kDescriptorDeferred = 0x73;
inline constexpr std::uint8_t kKeyMask = 0x0F;

namespace fixed {
inline constexpr std::size_t kResponseCode = 0;
inline constexpr std::size_t kSenseKey = 2;
inline constexpr std::size_t kInformation = 3;
inline constexpr std::size_t kAdditionalLength = 7;
inline constexpr std::size_t kCommandSpecific = 8;
inline constexpr std::size_t kAsc = 12;
inline constexpr std::size_t kAscq = 13;
inline constexpr std::size_t kSize = 18;
}  // namespace fixed

namespace descriptor {
inline constexpr std::size_t kSenseKey = 1;
inline constexpr std::size_t kAsc = 2;
inline constexpr std::size_t kAscq = 3;
inline constexpr std::size_t kAdditionalLength = 7;
inline constexpr std::size_t kFirst = 8;
}  // namespace descriptor

// Sense keys and additional sense codes.
inline constexpr std::uint8_t kKeyNoSense = 0x00;
inline constexpr std::uint8_t kKeyRecoveredError = 0x01;
inline constexpr std::uint8_t kKeyIllegalRequest = 0x05;
inline constexpr std::uint8_t kKeyAbortedCommand = 0x0B;
inline constexpr std::uint8_t kAscInvalidOpcode = 0x20;
inline constexpr std::uint8_t kAscInvalidField = 0x24;

struct Keys {
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;  // 0 when the sense ends before it
};

// The sense key, ASC and ASCQ of either format; nothing when the bytes
// hold neither.
std::optional<Keys> KeysOf(std::span<const std::uint8_t> sense);

// Current fixed-format sense of `size` bytes (at least the 14 the ASC
// needs) with the key and ASC.
std::vector<std::uint8_t> FixedSense(std::uint8_t key, std::uint8_t asc,
                                     std::size_t size = fixed::kSize);

}  // namespace zentrova::platform::sense
