#pragma once
// SHA-256 of data-out payloads, as lower-case hex.

#include <cstdint>
#include <span>
#include <string>

namespace zentrova::platform::sim {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform::sim
