#pragma once
// What the gadget sends back for one command block: the data-in bytes and
// whether the command succeeded (the CSW status), or nothing at all; and
// for a disk with a medium, the time the medium's speeds give it.

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/sense_data.h"

namespace zentrova::vm {

struct ScsiAnswer {
  std::vector<std::uint8_t> data;  // data-in only
  bool good = true;                // false: CSW "command failed", sense set
  bool hang = false;               // true: no data and no status, ever
  std::uint8_t asc = 0;            // of a refused medium command
  std::chrono::microseconds mediumTime{0};
  bool quiet = false;  // a medium's read or write: too many to log each
};

// Fixed-format sense of a refused command: illegal request, invalid opcode.
inline constexpr std::uint8_t kSenseIllegalRequest = platform::sense::kKeyIllegalRequest;
inline constexpr std::uint8_t kAscInvalidOpcode = platform::sense::kAscInvalidOpcode;
inline constexpr std::uint8_t kAscInvalidField = platform::sense::kAscInvalidField;

}  // namespace zentrova::vm
