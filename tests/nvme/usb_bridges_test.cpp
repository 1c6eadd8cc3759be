#include "nvme/usb_bridges.h"

#include <gtest/gtest.h>

namespace zentrova::nvme {
namespace {

// Only the NVMe bridges' own products get the vendor pass-through: the same
// makers' card readers and SATA bridges get no vendor NVMe command.
TEST(UsbBridges, KnownByVendorAndProduct) {
  const struct {
    const char* vid;
    const char* pid;
    std::optional<Bridge> bridge;
  } cases[] = {
      {"152D", "0583", Bridge::kJmicron},
      {"152d", "0586", Bridge::kJmicron},
      {"174C", "2362", Bridge::kAsmedia},
      {"0BDA", "9210", Bridge::kRealtek},
      {"0bda", "9220", Bridge::kRealtek},
      {"0BDA", "0158", std::nullopt},  // card reader
      {"152D", "0578", std::nullopt},  // SATA bridge
      {"", "", std::nullopt},
      {"174C", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BridgeOf(c.vid, c.pid), c.bridge) << c.vid << ":" << c.pid;
}

}  // namespace
}  // namespace zentrova::nvme
