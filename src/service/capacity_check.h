#pragma once
// The capacity check: the capacity the flash can hold (density of a chip
// enable target, which is the die density times the dies on it, times the
// flash counts CNS and CES of the query) against the capacity the device
// claims. A device that claims more than its flash can hold is likely a
// fake.

#include <optional>
#include <string>
#include <string_view>

#include "service/flash_facts.h"

namespace zentrova::service {

enum class CapacityVerdict { kNoCheck, kConsistent, kLikelyFake };

struct CapacityCheck {
  CapacityVerdict verdict = CapacityVerdict::kNoCheck;
  std::string line;  // "Capacity check: ..."
};

// `flashCount1`, `flashCount2` and `claimedMib` are the texts of the query
// (CNS, CES and capacity in MiB).
CapacityCheck CheckCapacity(const FlashFacts& facts, std::string_view flashCount1,
                            std::string_view flashCount2, std::string_view claimedMib);

// "8", "7.5", "64": a capacity in MiB as GiB (2^30 bytes) with at most one
// decimal.
std::string GibibyteText(std::uint64_t mib);

}  // namespace zentrova::service
