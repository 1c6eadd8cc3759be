#pragma once
// Little-endian fields of the byte layouts the boundary carries (request
// blocks, descriptors, answers). The plain forms expect the field to lie
// inside the bytes; the "Or0" forms read a byte that was not returned as 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zentrova::platform {

inline std::uint16_t ReadLe16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t ReadLe32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void WriteLe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteLe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::uint8_t ByteOr0(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}
inline std::uint16_t ReadLe16Or0(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(ByteOr0(b, at) | (ByteOr0(b, at + 1) << 8));
}

}  // namespace zentrova::platform
