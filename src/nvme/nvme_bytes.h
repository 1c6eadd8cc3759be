#pragma once
// Field readers shared by the NVMe data structures: little-endian numbers
// of up to 128 bits and blank-padded ASCII texts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zentrova::nvme {

std::uint64_t ReadLe64(std::span<const std::uint8_t> b, std::size_t at);
// A 16-byte counter; a value beyond 64 bits reads as the largest 64-bit
// number.
std::uint64_t ReadCounter128(std::span<const std::uint8_t> b, std::size_t at);
// The text of a blank-padded field, without leading and trailing blanks and
// NULs; bytes outside printable ASCII read as '?'.
std::string ReadPaddedText(std::span<const std::uint8_t> b, std::size_t at, std::size_t size);

}  // namespace zentrova::nvme
