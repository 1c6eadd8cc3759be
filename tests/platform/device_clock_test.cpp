// Devices that hang, vanish or answer late: each request's outcome and the
// virtual time it took, with nothing really waited for.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::AtaRequest;
using testing::MachineFromText;
using testing::ScsiRequest;

constexpr std::uint8_t kIn = scsi_block::kDataInDirection;
constexpr const char* kInquiry = "12 00 00 00 24 00";
constexpr const char* kVendor = "06 05 00 00 00 00 00 00 00 00 00 01";

std::unique_ptr<SimMachine> Machine(const std::string& device) {
  return MachineFromText(R"({ "format": "zentrova-machine/1",
    "drives": [ { "root": "E:\\", "device": "d" } ],
    "devices": { "d": )" +
                         device + "} }");
}

// What one request came to: failed requests by their reason.
struct Outcome {
  std::optional<std::string> reason;  // nothing: it succeeded
  std::uint32_t elapsedMs;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << (o.reason ? *o.reason : "ok") << " after " << o.elapsedMs << " ms";
}

Outcome Recorded(const CommandRecord& r) {
  return {r.ok ? std::nullopt : std::optional(std::string(ReasonText(r.reason.value()))),
          r.elapsedMs};
}

TEST(DeviceClock, HangsVanishingAndLatencyInVirtualTime) {
  const Outcome ok{std::nullopt, 0};
  const Outcome hung{"timed-out", 10'000};
  const Outcome gone{"device-gone", 0};
  struct Case {
    std::string device;
    std::vector<const char*> cdbs;
    std::vector<Outcome> outcomes;
  };
  const std::string inquiry = std::string(R"({ "cdb": ")") + kInquiry + R"(", "data": "00" })";
  const Case cases[] = {
      // Answers the first request, then never again.
      {R"({ "hangAfter": 1 })", {kInquiry, kInquiry, kVendor}, {ok, hung, hung}},
      // Never answers anything.
      {R"({ "hangAfter": 0 })", {kInquiry}, {hung}},
      // Leaves after two requests: the rest fail at once.
      {R"({ "vanishAfter": 2 })", {kInquiry, kInquiry, kInquiry}, {ok, ok, gone}},
      // Slow but within the 10 s time-out, and slower than it.
      {R"({ "latencyMs": 2000 })",
       {kInquiry, kVendor},
       {{std::nullopt, 2000}, {std::nullopt, 2000}}},
      {R"({ "latencyMs": 10000 })", {kInquiry}, {hung}},
      // One vendor command hangs once; the device answers it afterwards.
      {R"({ "scsi": [ { "cdb": ")" + std::string(kVendor) + R"(", "hang": true, "times": 1 } ] })",
       {kVendor, kVendor},
       {hung, ok}},
      // The standard command answers, every other one hangs.
      {R"({ "scsiDefault": "hang", "scsi": [ )" + inquiry + " ] }",
       {kInquiry, kVendor},
       {ok, hung}},
      // A rule that fails as timed out costs its time-out as well.
      {R"({ "scsi": [ { "cdb": "12 00 00 00 24 00", "fail": true, "reason": "timed-out" } ] })",
       {kInquiry},
       {hung}},
      // The real delay counts in the virtual time too.
      {R"({ "delayMs": 1, "latencyMs": 5 })", {kInquiry}, {{std::nullopt, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto m = Machine(c.device);
    const Handle h = m->Open("\\\\.\\E:", Access::kReadWrite);
    for (const char* cdb : c.cdbs) {
      ScsiRequest request(cdb, kIn, 36);
      const std::vector<std::uint8_t> before = request.block;
      std::vector<std::uint8_t> buffer(64, 0xEE);
      const PassThroughResult result = m->ScsiPassThrough(h, request.block, buffer);
      if (!result.ok) {
        // An unanswered request leaves block and buffer as they were.
        EXPECT_EQ(request.block, before);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(64, 0xEE));
      }
      EXPECT_EQ(result.elapsedMs, m->Commands().back().elapsedMs);
    }
    std::vector<Outcome> outcomes;
    for (const CommandRecord& r : m->Commands()) outcomes.push_back(Recorded(r));
    EXPECT_EQ(outcomes, c.outcomes);
  }
}

TEST(DeviceClock, EachKindOfRequestTimesOutAtItsOwnTimeOut) {
  auto m = Machine(R"({ "hangAfter": 0 })");
  const Handle h = m->Open("\\\\.\\E:", Access::kReadWrite);
  std::vector<std::uint8_t> buffer(512, 0);
  AtaRequest identify("00 00 00 00 00 A0 EC", ata_block::kFlagDataIn);
  EXPECT_EQ(m->AtaPassThrough(h, identify.block, buffer).elapsedMs, 3000u);
  ScsiRequest longWait(kInquiry, kIn, 36, 30);
  EXPECT_EQ(m->ScsiPassThrough(h, longWait.block, buffer).elapsedMs, 30'000u);
  ScsiRequest noTimeOut(kInquiry, kIn, 36, 0);  // the system's default
  EXPECT_EQ(m->ScsiPassThrough(h, noTimeOut.block, buffer).elapsedMs, 60'000u);
  NvmeAdminCommand command;
  command.opcode = 6;
  command.timeoutMs = 3000;
  NvmeCompletion completion;
  const PassThroughResult nvme = m->NvmeAdmin(h, command, completion, buffer);
  EXPECT_EQ(nvme.reason, FailureReason::kTimedOut);
  EXPECT_EQ(m->NvmeCommands().back().elapsedMs, 3000u);
  for (const CommandRecord& r : m->Commands()) {
    EXPECT_EQ(r.reason, FailureReason::kTimedOut);
  }
}

}  // namespace
}  // namespace zentrova::platform::sim
