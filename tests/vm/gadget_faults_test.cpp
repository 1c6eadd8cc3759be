// The gadget's part of a fault machine, without a guest: which command
// blocks a device that hangs or leaves still answers, and which commands
// the responder leaves without an answer. The fault machines of
// tests/vm/faults are the fixtures.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device_faults.h"
#include "drive_responder.h"

namespace zentrova::vm {
namespace {

struct CounterCase {
  const char* what;
  std::optional<std::uint32_t> hangAfter;
  std::optional<std::uint32_t> vanishAfter;
  std::vector<Fate> fates;  // of the first blocks, in order
};

TEST(FaultCounter, CountsEveryBlockAndNeverRecovers) {
  const CounterCase cases[] = {
      {"no faults", std::nullopt, std::nullopt, {Fate::kAnswer, Fate::kAnswer, Fate::kAnswer}},
      {"hangs at once", 0, std::nullopt, {Fate::kHang, Fate::kHang, Fate::kHang}},
      {"hangs after one", 1, std::nullopt, {Fate::kAnswer, Fate::kHang, Fate::kHang}},
      {"leaves after two", std::nullopt, 2, {Fate::kAnswer, Fate::kAnswer, Fate::kVanish}},
      // A hung device can still be pulled out.
      {"hangs, then leaves", 1, 2, {Fate::kAnswer, Fate::kHang, Fate::kVanish}},
      {"leaves before it would hang", 3, 1, {Fate::kAnswer, Fate::kVanish, Fate::kVanish}},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.what);
    FaultCounter counter({c.hangAfter, c.vanishAfter, {}});
    for (std::size_t i = 0; i < c.fates.size(); ++i) {
      EXPECT_EQ(counter.Next(), c.fates[i]) << "block " << i + 1;
      EXPECT_EQ(counter.Count(), i + 1);
    }
  }
}

std::string Fault(const char* name) {
  return std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/faults/" + name + ".json";
}

const std::vector<std::uint8_t> kInquiry = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
const std::vector<std::uint8_t> kRequestSense = {0x03, 0x00, 0x00, 0x00, 0x12, 0x00};
// The first probe of the vendor cascade; no fault machine has a rule for it.
const std::vector<std::uint8_t> kVendorProbe = {0x06, 0x05, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr std::uint32_t kVendorTransfer = 1024;

TEST(FaultGadget, VendorCommandsHangWhileTheKernelsAreAnswered) {
  DriveResponder gadget(Fault("hangs-on-vendor-commands"));
  const ScsiAnswer inquiry = gadget.Answer(kInquiry, DataPhase::kIn, 36, {});
  EXPECT_FALSE(inquiry.hang);
  EXPECT_TRUE(inquiry.good);
  EXPECT_EQ(inquiry.data.size(), 36u);
  for (int i = 0; i < 2; ++i) {
    const ScsiAnswer vendor = gadget.Answer(kVendorProbe, DataPhase::kIn, kVendorTransfer, {});
    EXPECT_TRUE(vendor.hang);
    EXPECT_TRUE(vendor.data.empty());
  }
  // A hang is no refusal: the kernel's REQUEST SENSE finds nothing to report.
  const ScsiAnswer sense = gadget.Answer(kRequestSense, DataPhase::kIn, 18, {});
  ASSERT_GE(sense.data.size(), 3u);
  EXPECT_EQ(sense.data[2] & 0x0F, 0);
}

// The gadget plays a device's own faults in real time; the simulated
// machine that answers for it must not count or time them a second time,
// or a device would hang at the machine's count of the commands it saw
// rather than at the gadget's count of every block.
TEST(FaultGadget, DeviceFaultsAreTheGadgetsAlone) {
  struct Case {
    const char* machine;
    DeviceFaults faults;
  };
  const Case cases[] = {
      {"never-answers", {0, std::nullopt, {}}},
      {"hangs-after-inquiry", {1, std::nullopt, {}}},
      {"vanishes", {std::nullopt, 62, {}}},
      {"slow", {std::nullopt, std::nullopt, std::chrono::milliseconds(2000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    DriveResponder gadget(Fault(c.machine));
    EXPECT_EQ(gadget.Faults().hangAfter, c.faults.hangAfter);
    EXPECT_EQ(gadget.Faults().vanishAfter, c.faults.vanishAfter);
    EXPECT_EQ(gadget.Faults().latency, c.faults.latency);
    for (int i = 0; i < 3; ++i) {
      const ScsiAnswer vendor = gadget.Answer(kVendorProbe, DataPhase::kIn, kVendorTransfer, {});
      EXPECT_FALSE(vendor.hang) << "request " << i + 1;
      EXPECT_FALSE(vendor.good) << "request " << i + 1;  // refused: no rule matches
    }
  }
}

}  // namespace
}  // namespace zentrova::vm
