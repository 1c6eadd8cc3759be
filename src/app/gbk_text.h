#pragma once
// The system's 8-bit texts are GBK (code page 936) when they are shown:
// the front ends decode them for display.

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrova::app {

// The text in UTF-8. A byte sequence that is not GBK becomes U+FFFD and
// decoding goes on after it.
std::string GbkToUtf8(std::string_view text);

}  // namespace zentrova::app
