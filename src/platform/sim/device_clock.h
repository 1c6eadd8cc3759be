#pragma once
// When a device of the machine answers at all, and how long a request
// takes in the run's virtual time: a device that has hung or left
// (`hangAfter`, `vanishAfter`), one too slow for the request's time-out
// (`latencyMs`), and the time each request is stamped with. Nothing here
// really waits; `delayMs` is the only real wait, and it is counted too.

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "platform/sim/pass_through.h"

namespace zentrova::platform::sim {

// The time-out of a request that asks for none (0): the kernel's default
// for pass-through requests.
inline constexpr std::uint32_t kDefaultTimeOutMs = 60'000;

// A request's time-out in milliseconds from the one it asked for, in
// milliseconds (NVMe) or seconds (SCSI and ATA blocks), saturating.
std::uint32_t TimeOutMs(std::uint32_t askedMs);
std::uint32_t TimeOutMsOfSeconds(std::uint32_t askedSeconds);

// What becomes of a request before the device's responder and rules see
// it: a device past its `vanishAfter` requests is gone, one past its
// `hangAfter` requests never answers, and one whose latency reaches the
// time-out answers too late. Counts the request. Nothing when the device
// answers it.
std::optional<PassThroughResult> Unanswered(ServedDevice& device, std::uint32_t timeOutMs);

// Stamps the virtual time the request took: its time-out when it timed
// out, otherwise the device's latency and delay.
void StampElapsed(PassThroughResult& result, const Device& device, std::uint32_t timeOutMs);

}  // namespace zentrova::platform::sim
