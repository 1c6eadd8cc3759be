/*
 * Decides from a served device's spec and request counter whether a request is answered, and
 * stamps each result with virtual elapsed time. Unanswered counts the request and runs before any
 * responder; StampElapsed runs once a result exists.
 */
#include "platform/sim/device_clock.h"

#include <algorithm>
#include <cstdint>

namespace zentrova::platform::sim {

namespace {

bool Reached(const std::optional<std::uint32_t>& limit, std::uint32_t index) {
  return limit && index >= *limit;
}

}  // namespace

std::uint32_t TimeOutMs(std::uint32_t askedMs) { return askedMs ? askedMs : kDefaultTimeOutMs; }

std::uint32_t TimeOutMsOfSeconds(std::uint32_t askedSeconds) {
  // Multiplies in 64 bits so that large second counts cannot wrap: 5,000,000 s clamps to
  // UINT32_MAX ms, while 0 still maps to the default.
  const std::uint64_t ms = std::uint64_t{askedSeconds} * 1000U;
  return TimeOutMs(static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, UINT32_MAX)));
}

std::optional<PassThroughResult> Unanswered(ServedDevice& device, std::uint32_t timeOutMs) {
  // index is the zero-based number of this request, so with vanishAfter 3 the first three are
  // answered and the fourth finds the device gone. The counter saturates, and vanishing is checked
  // before hanging.
  const std::uint32_t index = device.requests;
  if (device.requests < UINT32_MAX) ++device.requests;
  if (Reached(device.spec.vanishAfter, index)) {
    return PassThroughResult::Failure(FailureReason::kDeviceGone);
  }
  // A latency equal to the time-out already counts as timed out.
  if (Reached(device.spec.hangAfter, index) || device.spec.latencyMs >= timeOutMs) {
    return PassThroughResult::Failure(FailureReason::kTimedOut);
  }
  return std::nullopt;
}

void StampElapsed(PassThroughResult& result, const Device& device, std::uint32_t timeOutMs) {
  const bool timedOut = !result.ok && result.reason == FailureReason::kTimedOut;
  if (timedOut) {
    result.elapsedMs = timeOutMs;
  } else if (result.reason == FailureReason::kDeviceGone) {
    result.elapsedMs = device.delayMs;
  } else {
    result.elapsedMs = device.latencyMs + device.delayMs;
  }
}

}  // namespace zentrova::platform::sim
