#pragma once
// UTF-16LE names of the USB requests and the 8-bit texts of the boundary.
// A code unit up to U+00FF is the byte of the same number, others become
// '?' (they could not name a path the backend opens anyway).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zentrova::platform::windows {

// The text of `units` UTF-16LE code units at `at` in `bytes`, up to the
// first zero unit; units beyond `bytes` are not read.
std::string NarrowUtf16Le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t units);

// The UTF-16LE units of an 8-bit text, written at `at` with a zero unit
// after them, as far as they fit; returns the bytes the whole name with its
// zero unit needs.
std::size_t WriteUtf16Le(std::span<std::uint8_t> bytes, std::size_t at, const std::string& text);

// A zero-ended 8-bit text in a buffer (the whole buffer when no zero).
std::string TextUntilZero(std::span<const char> buffer);

}  // namespace zentrova::platform::windows
