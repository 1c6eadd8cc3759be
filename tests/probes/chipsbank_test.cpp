// The Chipsbank probe: its four kinds of evidence, the information block
// read again after "ChipsBnk", and the flash counts.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

// The first command the probe sends; each device built by Device() below answers it with the block
// under test. The trace compares commands by their text, so these strings must match the probe's
// spacing exactly.
constexpr char kConditionCode[] = "E3 01 00 00 00 00 00 00 00 00 00 00";
// Sent only after the second signature form, between the condition code and the flash ID; its
// answer replaces the information block that model and date are read from.
constexpr char kAlternative[] = "EA 01 00 00 00 00 00 00 00 00 00 00 00 00 00 E3";
// Always the last of the probe's commands in the trace, whichever form of evidence recognised the
// controller.
constexpr char kFlashId[] = "E6 01 00 00 00 00 00 00 00 00 00 00";

// The row's VID and PID texts. The answers below are judged against them, so an answer holding the
// same bytes swapped counts as a match.
const testing::RowSetup kIds{.vid = "1E3D", .pid = "2093"};

// Each of the four forms of evidence must lead to the same row and the same three messages. Only
// the trace differs, by the one extra read.
TEST(ChipsbankProbeTest, EveryFormOfTheAnswerIsRecognised) {
  struct Case {
    const char* params;
    testing::RowSetup setup;
    // True only for the form that makes the probe send kAlternative, so the expected trace grows
    // from two entries to three.
    bool readsAgain;
  };
  const Case cases[] = {
      {R"({ "form": "ChipsBan" })", kIds, false},
      {R"({ "form": "ChipsBnk" })", kIds, true},
      {R"({ "form": "ids", "vid": "0x1E3D", "pid": "0x2093" })", kIds, false},
      {R"({ "form": "echo", "product": "USB DISK", "revision": "PMAP" })",
       {.vid = "1E3D", .pid = "2093", .product = "USB DISK", .revision = "PMAP"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const auto run = RunDevice(Emulator("chipsbank", c.params), c.setup);
    EXPECT_EQ(run.row[core::ControllerVendor], "Chipsbank");
    EXPECT_EQ(run.row[core::ControllerModel], "CBM2090");
    EXPECT_EQ(run.row[core::FirmwareDate], "2012.05.17");
    EXPECT_EQ(run.row[core::FlashId], "98DE9493");
    EXPECT_EQ(run.row[core::FlashCount1], "1");
    EXPECT_EQ(run.row[core::FlashCount2], "1");
    // The firmware date is written to the row but posts no message, so exactly three messages are
    // expected.
    EXPECT_EQ(run.messages,
              (std::vector<std::string>{"On E:\\ found the controller -> Chipsbank",
                                        "On E:\\ found the controller model -> CBM2090",
                                        "On E:\\ found the flash ID -> 98DE9493"}));
    // Built in the order the probe sends: condition code, the optional second read, then the flash
    // ID, each reading 128 bytes.
    std::vector<std::string> tail = {std::string(kConditionCode) + " in 128"};
    if (c.readsAgain) tail.push_back(std::string(kAlternative) + " in 128");
    tail.push_back(std::string(kFlashId) + " in 128");
    // Only the last tail.size() entries are compared, so commands logged before the condition code
    // do not affect this check.
    EXPECT_EQ(
        std::vector<std::string>(run.trace.end() - static_cast<long>(tail.size()), run.trace.end()),
        tail);
  }
}

// An empty `more` adds neither the comma nor a second rule, so the list stays valid with one
// element. Otherwise `more` follows the condition-code rule as further rules.
std::string Device(const std::string& block, const std::string& more = "") {
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": %s }%s%s ] })", kConditionCode, block.c_str(),
                more.empty() ? "" : ", ", more.c_str());
}

// Empty when the probe did not recognise the controller, which is how the tests below check a
// rejection.
std::string VendorOf(const std::string& device, const testing::RowSetup& setup) {
  return RunDevice(device, setup).row[core::ControllerVendor];
}

// The echo evidence is the row's product and revision texts both found in the answer; here they
// stand together at 0x40.
TEST(ChipsbankProbeTest, EchoNeedsTwoNonEmptyStrings) {
  const std::string echo = Device(R"({ "size": 128, "ascii": { "0x40": "USB DISK PMAP" } })");
  EXPECT_EQ(
      VendorOf(echo, {.vid = "1E3D", .pid = "2093", .product = "USB DISK", .revision = "PMAP"}),
      "Chipsbank");
  // Without a revision only one string can be matched, and that is not enough.
  EXPECT_EQ(VendorOf(echo, {.vid = "1E3D", .pid = "2093", .product = "USB DISK"}), "");
  // Empty strings occur in every text but never count.
  EXPECT_EQ(VendorOf(echo, {.vid = "1E3D", .pid = "2093", .product = "USB DISK", .vendor = ""}),
            "");
}

// The PID bytes at 0x30 and the VID bytes at 0x50 each appear in swapped byte order, further apart
// and in the opposite order to the row's VID and PID, and still count.
TEST(ChipsbankProbeTest, SwappedVidAndPidAnywhereInEitherOrder) {
  const std::string apart =
      Device(R"({ "size": 128, "at": { "0x30": "93 20", "0x50": "3D 1E" } })");
  EXPECT_EQ(VendorOf(apart, kIds), "Chipsbank");
  // Only the VID is present, so recognition fails.
  EXPECT_EQ(VendorOf(Device(R"({ "size": 128, "at": { "0x50": "3D 1E" } })"), kIds), "");
  // An empty VID or PID text never matches, nor does the pair 00000000.
  EXPECT_EQ(VendorOf(apart, {.vid = "", .pid = "2093"}), "");
  // An all-zero 128-byte block holds the swapped zero pair at every offset, so this case shows the
  // zero pair is refused outright.
  EXPECT_EQ(VendorOf(Device(R"({ "size": 128 })"), {.vid = "0000", .pid = "0000"}), "");
}

// Traced: "2012xx05xx17" gives "2012.05.17", so digits are taken at offsets 0–3, 6–7 and 10–11 and
// joined with dots. The filler characters are never read.
TEST(ChipsbankProbeTest, ModelAndDateFromTheInformationBlock) {
  const std::string block =
      R"({ "size": 128, "ascii": { "0": "ChipsBank2090", "0x10": "2012xx05xx17" } })";
  const auto run = RunDevice(Device(block), kIds);
  EXPECT_EQ(run.row[core::ControllerModel], "CBM2090");  // the zero byte after it ends the text
  EXPECT_EQ(run.row[core::FirmwareDate], "2012.05.17");
}

// After "ChipsBnk" the block comes from the second command; when that
// fails the buffer stays zero.
TEST(ChipsbankProbeTest, FailedSecondReadGivesBareModelAndNoDate) {
  // The signature stands at offset 8 here, and nothing else in the block carries a model or a
  // date.
  const std::string block = R"({ "size": 128, "ascii": { "8": "ChipsBnk" } })";
  // The second rule makes kAlternative fail, so the buffer the model and date are read from stays
  // zero.
  const auto run =
      RunDevice(Device(block, Format(R"({ "cdb": "%s", "fail": true })", kAlternative)), kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "Chipsbank");
  // A zero buffer gives an empty model suffix, leaving only the fixed prefix; the date needs
  // digits, so it stays empty.
  EXPECT_EQ(run.row[core::ControllerModel], "CBM");
  EXPECT_EQ(run.row[core::FirmwareDate], "");
}

TEST(ChipsbankProbeTest, FlashCountsOnlyWhenTheRestIsBlank) {
  const std::string lead = R"({ "size": 128, "ascii": { "0": "ChipsBan" } })";
  struct Case {
    const char* answer;
    const char* counts;
  };
  // Case 1 is an FF fill and case 2 a zero fill with "00 FF" at 0x20: both count as blank, so 00
  // and FF may even mix. Case 3 has one 01 at the last byte, 0x7F, which is enough to withhold
  // both counts.
  for (const Case& c :
       {Case{R"({ "size": 128, "fill": "FF", "at": { "0": "98 DE 95 32" } })", "1"},
        Case{R"({ "size": 128, "at": { "0": "98 DE 95 32", "0x20": "00 FF" } })", "1"},
        Case{R"({ "size": 128, "fill": "FF", "at": { "0": "98 DE 95 32", "0x7F": "01" } })", ""}}) {
    const auto run =
        RunDevice(Device(lead, Format(R"({ "cdb": "%s", "data": %s })", kFlashId, c.answer)), kIds);
    // The ID is read from the first four bytes in every case, whatever follows it.
    EXPECT_EQ(run.row[core::FlashId], "98DE9532") << c.answer;
    EXPECT_EQ(run.row[core::FlashCount1], c.counts) << c.answer;
    EXPECT_EQ(run.row[core::FlashCount2], c.counts) << c.answer;
  }
  // A failed flash command still leaves the vendor in place. It gives no ID, no counts and no
  // flash message, so only the controller and model messages remain.
  const auto failed =
      RunDevice(Device(lead, Format(R"({ "cdb": "%s", "fail": true })", kFlashId)), kIds);
  EXPECT_EQ(failed.row[core::ControllerVendor], "Chipsbank");
  EXPECT_EQ(failed.row[core::FlashId], "");
  EXPECT_EQ(failed.row[core::FlashCount1], "");
  EXPECT_EQ(failed.messages.size(), 2u);
}

}  // namespace
}  // namespace zentrova::probes
