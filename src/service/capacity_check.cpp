/*
 * Compares the capacity a device claims with what its flash can hold: density per chip enable
 * times both flash counts, all in MiB. A missing density, an unparseable or out-of-range count, or
 * an unknown claim each give a no-check verdict with its reason. Otherwise a claim above the
 * product is likely fake, and an equal or smaller one is consistent.
 */
#include "service/capacity_check.h"

#include <charconv>
#include <cmath>

#include "core/text.h"

namespace zentrova::service {

namespace {

constexpr std::string_view kPrefix = "Capacity check: ";
// More chips than any flash disk carries: such a count is not a reading.
constexpr std::uint64_t kMaxFlashCount = 64;

// The whole text must be digits: "", "+5" and "12a" all give no value.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

CapacityCheck NoCheck(std::string_view why) {
  return {CapacityVerdict::kNoCheck,
          std::string(kPrefix) + "no check is possible: " + std::string(why)};
}

}  // namespace

// 15000 MiB is 14.648 GiB, 146 tenths, "14.6"; 1000 MiB rounds to 10 tenths and prints "1".
std::string GibibyteText(std::uint64_t mib) {
  const double gib = static_cast<double>(mib) / 1024.0;
  const double tenths = std::round(gib * 10.0);
  if (static_cast<std::uint64_t>(tenths) % 10 == 0) return core::Format("%.0f", tenths / 10.0);
  return core::Format("%.1f", tenths / 10.0);
}

CapacityCheck CheckCapacity(const FlashFacts& facts, std::string_view flashCount1,
                            std::string_view flashCount2, std::string_view claimedMib) {
  if (!facts.chipEnableMib) return NoCheck("the density of this flash ID is unknown");
  const auto cns = Number(flashCount1);
  const auto ces = Number(flashCount2);
  // A zero count would make any claim look fake, so zero is refused.
  if (!cns || !ces || *cns == 0 || *ces == 0 || *cns > kMaxFlashCount || *ces > kMaxFlashCount) {
    return NoCheck("the flash counts are unknown");
  }
  const auto claimed = Number(claimedMib);
  if (!claimed || *claimed == 0) return NoCheck("the capacity the device claims is unknown");

  // 4096 MiB per chip enable with counts 2 and 1 hold 8192 MiB; a claim of 15000 MiB exceeds that
  // and reads "about 8 GiB ... 14.6 GiB: likely a fake capacity".
  const std::uint64_t holds = *facts.chipEnableMib * *cns * *ces;
  const std::string figures = std::string(kPrefix) + "the flash holds about " +
                              GibibyteText(holds) + " GiB, the device claims " +
                              GibibyteText(*claimed) + " GiB: ";
  if (*claimed > holds) return {CapacityVerdict::kLikelyFake, figures + "likely a fake capacity"};
  return {CapacityVerdict::kConsistent, figures + "the flash can hold it"};
}

}  // namespace zentrova::service
