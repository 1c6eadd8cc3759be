// The USBest and ITE probes: the shared INQUIRY, the USBest 0xFF fill and
// blanked model bytes, the ITE flash tally and the mass-production texts.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::Emulator;
using testing::RunDevice;

// Both the USBest and the ITE probes send this inquiry; the trace shows it as " in 180".
constexpr char kInquiry[] = "12 00 00 00 B4 00";
constexpr char kUsbestFlash[] = "FD 10 00 00 00 00 00 00 00 00";
constexpr char kUsbestMp[] = "F8 02 00 00 04 03 00 00 01 00";
constexpr char kIteFlash[] = "FD 80 00 00 00 00 01 00 05";
constexpr char kIteAddress[] = "FD 01 00 00 00 00 88 00 00 00 00 00 00 00 00 00";

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// A device whose INQUIRY answer is `inquiry` (a block) and whose other
// rules follow.
std::string Device(const std::string& inquiry, const std::string& more = "") {
  // The inquiry rule comes first; any further rules are joined with a comma only when `more` is
  // non-empty, which keeps the JSON array valid.
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": %s }%s%s ] })", kInquiry, inquiry.c_str(),
                more.empty() ? "" : ", ", more.c_str());
}

// The model "210AB" is reported as "UT210 AB": the signature text, then the first three model
// bytes, a blank, and the remaining bytes.
TEST(UsbestProbeTest, RecognisedControllerGivesModelFlashIdAndMassProductionLine) {
  const auto run = RunDevice(Emulator(
      "usbest", R"({ "model": "210AB", "mpDate": "0B 0A 1F", "mpVersion": "01 02 03 04" })"));
  EXPECT_EQ(run.row[core::ControllerVendor], "USBest");
  EXPECT_EQ(run.row[core::ControllerModel], "UT210 AB");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::MpInfo], "Last MP         : 2011.10.31     MP Ver:  01.02.03.04");
  // FlashCount1 is filled only by the ITE probe; USBest leaves it empty.
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.messages,
            (std::vector<std::string>{"On E:\\ found the controller -> USBest",
                                      "On E:\\ found the controller model -> UT210 AB",
                                      "On E:\\ found the flash ID -> 98DE9493"}));
  // The last three trace entries are the probe's own commands: the inquiry, the 5-byte flash ID
  // read and the 4096-byte mass-production read.
  EXPECT_EQ(std::vector<std::string>(run.trace.end() - 3, run.trace.end()),
            (std::vector<std::string>{std::string(kInquiry) + " in 180",
                                      std::string(kUsbestFlash) + " in 5",
                                      std::string(kUsbestMp) + " in 4096"}));
}

// The INQUIRY is read over a 0xFF fill: bytes the device does not return
// read as FF, so a 36-byte answer never shows the signature, and model
// bytes beyond a short answer are FF characters.
TEST(UsbestProbeTest, BytesNotReturnedReadAsFf) {
  // "USBest" at byte 8 lies inside the 36 bytes, yet it does not identify the controller; only the
  // signature at 0x24 does.
  const auto shortAnswer = RunDevice(Device(R"({ "size": 36, "ascii": { "8": "USBest" } })"), kIds);
  EXPECT_NE(shortAnswer.row[core::ControllerVendor], "USBest");

  const auto signatureOnly =
      RunDevice(Device(R"({ "size": 38, "ascii": { "0x24": "Ut" } })"), kIds);
  // The signature comes back upper case as "UT"; every model byte lies past the 38-byte answer, so
  // all six read as FF, split three and three by the blank.
  EXPECT_EQ(signatureOnly.row[core::ControllerModel], "UT\xFF\xFF\xFF \xFF\xFF\xFF");
}

// A zero byte inside the model becomes a blank, and blanks at the end are trimmed: "32 00 30 41 42
// 43" gives "UT2 0 ABC", while six zeros leave only "UT".
TEST(UsbestProbeTest, ZeroModelBytesBecomeBlanks) {
  struct Case {
    const char* bytes;
    const char* model;
  };
  for (const Case& c : {Case{"32 31 30 41 42 00", "UT210 AB"},
                        Case{"32 00 30 41 42 43", "UT2 0 ABC"}, Case{"00 00 00 00 00 00", "UT"}}) {
    // "at" puts raw bytes at the offsets: the signature at 0x24 and the six model bytes at 0x29.
    const auto run = RunDevice(
        Device(Format(R"({ "size": 64, "at": { "0x24": "55 74", "0x29": "%s" } })", c.bytes)),
        kIds);
    EXPECT_EQ(run.row[core::ControllerModel], c.model) << c.bytes;
  }
}

// A failure in one of the two reads after the inquiry empties only that read's field, and the
// probe goes on to the next read.
TEST(UsbestProbeTest, FailedFlashIdOrMassProductionReadLeavesOnlyItsField) {
  const std::string inquiry =
      R"({ "size": 64, "at": { "0x24": "55 74", "0x29": "32 31 30 41 42 00" } })";
  // The answer has five bytes, and only the first four make up the flash ID.
  const std::string flash = Format(R"({ "cdb": "%s", "data": "98 DE 95 32 00" })", kUsbestFlash);
  const std::string mp = Format(
      R"({ "cdb": "%s", "data": { "size": 4096, "at": { "0x0F": "0B 0A 1F 01 02 03 04" } } })",
      kUsbestMp);
  const std::string flashFails = Format(R"({ "cdb": "%s", "fail": true })", kUsbestFlash);
  const std::string mpFails = Format(R"({ "cdb": "%s", "fail": true })", kUsbestMp);

  const auto noFlash = RunDevice(Device(inquiry, flashFails + ", " + mp), kIds);
  EXPECT_EQ(noFlash.row[core::FlashId], "");
  // The two messages left are the controller and its model; no flash ID message is posted.
  EXPECT_EQ(noFlash.messages.size(), 2u);
  EXPECT_EQ(noFlash.row[core::MpInfo], "Last MP         : 2011.10.31     MP Ver:  01.02.03.04");
  // The mass-production read is still sent after the failed flash read.
  EXPECT_EQ(noFlash.trace.back(), std::string(kUsbestMp) + " in 4096");

  const auto noMp = RunDevice(Device(inquiry, flash + ", " + mpFails), kIds);
  EXPECT_EQ(noMp.row[core::FlashId], "98DE9532");
  EXPECT_EQ(noMp.row[core::MpInfo], "");
  EXPECT_EQ(noMp.row[core::ControllerVendor], "USBest");
}

// The row gets vendor, model, counts and the mass-production line, but only the flash ID is posted
// as a message.
TEST(IteProbeTest, RecognisedControllerPostsOnlyTheFlashId) {
  const auto run = RunDevice(Emulator("ite"), kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "ITE");
  EXPECT_EQ(run.row[core::ControllerModel], "IT1167 BB");
  EXPECT_EQ(run.row[core::FlashId], "98DE9493");
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  EXPECT_EQ(run.row[core::MpInfo], "Last MP         : 2011-05-06    MP Ver:  1.21.0.0");
  EXPECT_EQ(run.messages, (std::vector<std::string>{"On E:\\ found the flash ID -> 98DE9493"}));
  // The information read carries the address bytes the address command gave.
  EXPECT_EQ(run.trace.back(), "FD 01 00 00 10 00 28 00 80 00 00 00 00 00 00 00 in 65536");
}

// The inquiry carries "ITE" at byte 8 and the model bytes at 0x2C, which become "IT1167 BB"; the
// flash rule answers with the given block, and any further rules are appended after it.
std::string IteDevice(const std::string& flashBlock, const std::string& more = "") {
  return Device(R"({ "size": 64, "ascii": { "8": "ITE" }, "at": { "0x2C": "31 31 36 37 42 42" } })",
                Format(R"({ "cdb": "%s", "data": %s })", kIteFlash, flashBlock.c_str()) +
                    (more.empty() ? "" : ", " + more));
}

TEST(IteProbeTest, FlashTally) {
  struct Case {
    // Each slot in the text is eight characters followed by a blank, so slot n starts at position
    // 9n.
    const char* slots;  // slots 0 to 3, 8 bytes apart
    const char* flashId;
    const char* count;
  };
  const Case cases[] = {
      {"98DE9532 98DE9532 98DE9532 98DE9532", "98DE9532", "4"},
      // Slot 0 not present is not counted; slots 2 and 3 only need to equal it.
      {"FFFFFFFF 00000000 FFFFFFFF FFFFFFFF", "FFFFFFFF", "2"},
      {"98DE9532 45DE9532 00000000 00000000", "98DE9532_45DE9532", "1"},
      {"98DE9532 FFFFFFFF 98DE9532 00000000", "98DE9532", "2"},
  };
  for (const Case& c : cases) {
    const std::string s = c.slots;
    // The four slots are placed at bytes 0, 8, 16 and 24 of a 64-byte answer.
    const std::string block =
        Format(R"({ "size": 64, "at": { "0": "%s", "8": "%s", "16": "%s", "24": "%s" } })",
               s.substr(0, 8).c_str(), s.substr(9, 8).c_str(), s.substr(18, 8).c_str(),
               s.substr(27, 8).c_str());
    const auto run = RunDevice(IteDevice(block), kIds);
    EXPECT_EQ(run.row[core::FlashId], c.flashId) << c.slots;
    EXPECT_EQ(run.row[core::FlashCount1], c.count) << c.slots;
    EXPECT_EQ(run.row[core::FlashCount2], "1") << c.slots;
    ASSERT_EQ(run.messages.size(), 1u);
    // The message carries slot 0's ID alone, even when the FlashId field joins two IDs with "_".
    EXPECT_EQ(run.messages[0], "On E:\\ found the flash ID -> " + s.substr(0, 8));
  }
}

TEST(IteProbeTest, FailedCommandsLeaveTheirFieldsEmptyAndTheReadsGoOn) {
  // "scsiDefault": "fail" makes every command without a rule fail, and the trace marks each such
  // command with " fail".
  const std::string device = R"({ "scsiDefault": "fail", "scsi": [ { "cdb": "12 00 00 00 B4 00",
      "data": { "size": 64, "ascii": { "8": "ITE", "0x2C": "12" } } } ] })";
  const auto run = RunDevice(device, kIds);
  EXPECT_EQ(run.row[core::ControllerVendor], "ITE");
  EXPECT_EQ(run.row[core::ControllerModel], "IT12");  // a zero byte ends the model
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.row[core::FlashCount2], "");
  EXPECT_EQ(run.row[core::MpInfo], "");
  EXPECT_TRUE(run.messages.empty());
  // The address command answered nothing: the information read carries zeros.
  EXPECT_EQ(
      std::vector<std::string>(run.trace.end() - 2, run.trace.end()),
      (std::vector<std::string>{std::string(kIteAddress) + " in 64 fail",
                                "FD 01 00 00 00 00 28 00 80 00 00 00 00 00 00 00 in 65536 fail"}));
}

// The text is placed at 0x1000 of the 6144-byte information answer; the cases show where the date
// and version are cut from the text.
TEST(IteProbeTest, MassProductionText) {
  struct Case {
    const char* text;
    const char* line;  // empty: field 14 stays empty
  };
  const Case cases[] = {
      {"Version : 1.2.3 FlashDB Date : 2011-05-06 10:20 FW Ver",
       "Last MP         : 2011-05-06    MP Ver:  1.2.3"},
      // Without "Version :" the version starts at position 8.
      {"Version 9.9 FlashDB", "Last MP         :     MP Ver:  9.9"},
      // An end label before the start gives an empty part.
      {"FlashDB Version : 1.0 FW Ver Date : x", "Last MP         :     MP Ver:  "},
      {"no label here", ""},
  };
  for (const Case& c : cases) {
    const std::string info = Format(
        R"({ "cdb": "FD 01 00 00 00 00 28 00 80 00 00 00 00 00 00 00", "data": { "size": 6144, "ascii": { "0x1000": "%s" } } })",
        c.text);
    const auto run = RunDevice(IteDevice(R"("98 DE 95 32")", info), kIds);
    EXPECT_EQ(run.row[core::MpInfo], c.line) << c.text;
  }
}

}  // namespace
}  // namespace zentrova::probes
