#pragma once
// Bytes as text for traces, dumps and machine files.

#include <cstdint>
#include <span>
#include <string>

namespace zentrova::platform {

// Upper-case hex pairs separated by one blank: "06 05 00".
std::string SpacedHex(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform
