#pragma once
// What the gadget sends back for one command block: the data-in bytes and
// whether the command succeeded (the CSW status), or nothing at all.

#include <cstdint>
#include <vector>

#include "platform/sense_data.h"

namespace zentrova::vm {

struct ScsiAnswer {
  std::vector<std::uint8_t> data;  // data-in only
  bool good = true;                // false: CSW "command failed", sense set
  bool hang = false;               // true: no data and no status, ever
};

// Fixed-format sense of a refused command: illegal request, invalid opcode.
inline constexpr std::uint8_t kSenseIllegalRequest = platform::sense::kKeyIllegalRequest;
inline constexpr std::uint8_t kAscInvalidOpcode = platform::sense::kAscInvalidOpcode;
inline constexpr std::uint8_t kAscInvalidField = platform::sense::kAscInvalidField;

}  // namespace zentrova::vm
