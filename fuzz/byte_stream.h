#pragma once
// Reads a fuzzer's input as a stream of choices and byte strings. When the
// input runs out every read gives zeros and empty strings, so a short input
// is still a complete (if dull) machine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zentrova::fuzz {

class ByteStream {
 public:
  ByteStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::uint32_t Dword() { return static_cast<std::uint32_t>(Word() | (Word() << 16)); }
  bool Bool() { return Byte() & 1; }

  // A length-prefixed byte string of at most `max` bytes; the copy has
  // exactly that size, so a read past its end is caught.
  std::vector<std::uint8_t> Bytes(std::size_t max) {
    std::size_t n = Word();
    n = std::min({n, max, size_ - std::min(at_, size_)});
    std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
    at_ += n;
    return out;
  }
  std::string Text(std::size_t max) {
    const auto bytes = Bytes(max);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace zentrova::fuzz
