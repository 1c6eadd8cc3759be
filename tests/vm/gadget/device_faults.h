#pragma once
// A served device that hangs, leaves or answers slowly, in real time: the
// device's `hangAfter`, `vanishAfter` and `latencyMs` of its machine file.
// The gadget counts every command block the host sends (the standard
// commands it answers from its own image too), so a count means the same
// whatever answers the command.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/sim/machine_model.h"

namespace zentrova::vm {

struct DeviceFaults {
  std::optional<std::uint32_t> hangAfter;
  std::optional<std::uint32_t> vanishAfter;
  std::chrono::milliseconds latency{0};
};

// The device's faults, and the device without them: the simulated machine
// that answers for the gadget must neither count nor time them again.
DeviceFaults TakeFaults(platform::sim::Device& device);

// What becomes of one command block.
enum class Fate {
  kAnswer,  // answered, after the device's latency
  kHang,    // never answered: no data, no status, now or after a reset
  kVanish,  // the device leaves the bus
};

class FaultCounter {
 public:
  explicit FaultCounter(DeviceFaults faults) : faults_(faults) {}

  // Counts the next command block and tells its fate. A device past its
  // `vanishAfter` blocks leaves, one past its `hangAfter` blocks stays
  // silent for good.
  Fate Next();

  std::uint32_t Count() const { return count_; }
  std::chrono::milliseconds Latency() const { return faults_.latency; }

 private:
  DeviceFaults faults_;
  std::uint32_t count_ = 0;
};

}  // namespace zentrova::vm
