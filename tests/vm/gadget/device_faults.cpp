/*
 * Moves a device's fault settings out of its model and counts command blocks against them, so each
 * block's fate depends only on its index.
 */
#include "device_faults.h"

namespace zentrova::vm {

namespace {

bool Reached(const std::optional<std::uint32_t>& limit, std::uint32_t index) {
  return limit && index >= *limit;
}

}  // namespace

DeviceFaults TakeFaults(platform::sim::Device& device) {
  DeviceFaults faults{device.hangAfter, device.vanishAfter,
                      std::chrono::milliseconds(device.latencyMs)};
  device.hangAfter.reset();
  device.vanishAfter.reset();
  device.latencyMs = 0;
  return faults;
}

Fate FaultCounter::Next() {
  const std::uint32_t index = count_;
  if (count_ < UINT32_MAX) ++count_;
  // Vanishing is checked before hanging, so it wins when both limits are reached; with vanishAfter
  // 3 the fourth block, index 3, leaves.
  if (Reached(faults_.vanishAfter, index)) return Fate::kVanish;
  if (Reached(faults_.hangAfter, index)) return Fate::kHang;
  return Fate::kAnswer;
}

}  // namespace zentrova::vm
