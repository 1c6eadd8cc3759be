#pragma once
// Blocks: compact descriptions of a response buffer. A block is a hex
// string (exactly those bytes) or an object with `size`, `fill`, `at`,
// `ascii`, `words` and `ataString` (see docs/machine-format.md).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/json_reader.h"

namespace zentrova::platform::sim {

// The largest block a machine file may describe.
inline constexpr std::uint64_t kMaxBlockSize = 16u << 20;

std::vector<std::uint8_t> ReadBlock(const JsonReader& reader, const Json& value,
                                    const std::string& path);

}  // namespace zentrova::platform::sim
