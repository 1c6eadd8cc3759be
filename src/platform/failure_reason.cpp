/*
 * Converts FailureReason to and from its stable text through one shared table, so both directions
 * always agree.
 */
#include "platform/failure_reason.h"

#include <array>
#include <utility>

namespace zentrova::platform {

namespace {
constexpr std::array<std::pair<FailureReason, std::string_view>, 6> kNames{{
    {FailureReason::kNeedsPrivilege, "needs-privilege"},
    {FailureReason::kNotSupported, "not-supported"},
    {FailureReason::kNoMedium, "no-medium"},
    {FailureReason::kDeviceGone, "device-gone"},
    {FailureReason::kIoError, "io-error"},
    {FailureReason::kTimedOut, "timed-out"},
}};
}  // namespace

std::string_view ReasonText(FailureReason reason) {
  for (const auto& [r, name] : kNames) {
    if (r == reason) return name;
  }
  // A value outside the table reads as "io-error".
  return "io-error";
}

std::optional<FailureReason> ReasonFromText(std::string_view text) {
  for (const auto& [r, name] : kNames) {
    // The match is exact and case-sensitive, so "IO-Error" gives nothing.
    if (name == text) return r;
  }
  return std::nullopt;
}

}  // namespace zentrova::platform
