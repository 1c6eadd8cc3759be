// NVMe admin commands on the simulated machine: rules, defaults, the drive
// emulator, the controller link and the PCI vendor names, the records, and
// the codec's round trip of all of it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/machine_codec.h"
#include "support/machine.h"

namespace zentrova::platform::sim {
namespace {

// C: is served by the "rules" device, D: by the nvme-ssd responder with the params given, and E:
// names no device at all. The rules are matched in order: the first answers only once, and the
// last fails with a reason.
constexpr const char* kMachine = R"({
  "drives": [
    { "root": "C:\\", "descriptor": { "busType": 17 }, "device": "rules" },
    { "root": "D:\\", "descriptor": { "busType": 17 }, "device": "drive" },
    { "root": "E:\\", "descriptor": { "busType": 17 } }
  ],
  "devices": {
    "rules": {
      "nvme": [
        { "opcode": 6, "cdw10": 1, "times": 1, "data": "01 02 03" },
        { "opcode": 6, "cdw10": 1, "status": "error" },
        { "opcode": 6, "nsid": 1, "ok": true },
        { "opcode": 2, "fail": true, "reason": "needs-privilege" }
      ],
      "pcieLink": { "generation": 4, "width": 2 }
    },
    "drive": { "responder": "nvme-ssd", "params": { "model": "Test Drive", "powerOnHours": 77 } }
  },
  "pciVendors": { "144d": "Samsung Electronics Co Ltd" }
})";

// Holds what one NvmeAdmin call leaves behind: its result, the completion, and the data buffer.
struct Sent {
  PassThroughResult result;
  NvmeCompletion completion;
  std::vector<std::uint8_t> data;
};

// Opens the drive by letter, sends one admin command with cdw10 in cdw[0], and closes the handle.
// The status is preset to 0xFFFF and the 4096-byte buffer is filled with 0xEE, so a case can tell
// whether the call wrote either of them: an unchanged value means it was not touched.
Sent Send(SimMachine& m, char letter, std::uint8_t opcode, std::uint32_t cdw10,
          bool handleNamespace = false) {
  const Handle h = m.Open(std::string("\\\\.\\") + letter + ":", Access::kReadWrite);
  NvmeAdminCommand command;
  command.opcode = opcode;
  command.cdw[0] = cdw10;
  command.handleNamespace = handleNamespace;
  Sent sent;
  sent.completion.status = 0xFFFF;
  sent.data.assign(4096, 0xEE);
  sent.result = m.NvmeAdmin(h, command, sent.completion, sent.data);
  m.Close(h);
  return sent;
}

TEST(NvmeAdmin, RulesInOrderThenFailure) {
  auto m = testing::MachineFromText(kMachine);
  struct Case {
    char letter;
    std::uint8_t opcode;
    std::uint32_t cdw10;
    bool handleNamespace;
    bool ok;
    std::uint16_t status;
    std::uint8_t firstByte;
  };
  // The first rule has times 1, so it answers the first command with its data and then stops
  // matching, and the second rule answers the same command with its error status. handleNamespace
  // supplies the namespace that the third rule's nsid requires. Commands no rule matches fail and
  // leave the status and buffer untouched.
  const Case cases[] = {
      {'C', 6, 1, false, true, 0, 0x01},        // data, first time only
      {'C', 6, 1, false, true, 0x0002, 0xEE},   // then the error status
      {'C', 6, 0, true, true, 0, 0xEE},         // the handle's namespace is 1
      {'C', 6, 0, false, false, 0xFFFF, 0xEE},  // no rule: fails
      {'C', 2, 0x7F0002, false, false, 0xFFFF, 0xEE},
      {'E', 6, 1, false, false, 0xFFFF, 0xEE},  // no device
  };
  for (const Case& c : cases) {
    const Sent sent = Send(*m, c.letter, c.opcode, c.cdw10, c.handleNamespace);
    EXPECT_EQ(sent.result.ok, c.ok) << c.letter << int(c.opcode) << " " << c.cdw10;
    EXPECT_EQ(sent.completion.status, c.status) << c.letter << int(c.opcode) << " " << c.cdw10;
    EXPECT_EQ(sent.data[0], c.firstByte) << c.letter << int(c.opcode) << " " << c.cdw10;
  }
  const auto& records = m->NvmeCommands();
  // Every command is recorded in the order sent, failures included. The command to E:, which has
  // no device, is recorded too, and the transfer is the length of the buffer passed, 4096.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2].nsid, kSimNamespace);
  EXPECT_EQ(records[4].reason, FailureReason::kNeedsPrivilege);
  EXPECT_EQ(records[5].drive, 'E');
  EXPECT_EQ(records[0].transfer, 4096u);
}

TEST(NvmeAdmin, DriveEmulatorLinkAndVendorNames) {
  auto m = testing::MachineFromText(kMachine);
  // The responder writes the model param into the identify data starting at byte 24, and the
  // powerOnHours param at byte 128 of the log page asked for below.
  const Sent identify = Send(*m, 'D', 6, 1);
  ASSERT_TRUE(identify.result.ok);
  EXPECT_EQ(identify.completion.status, 0);
  EXPECT_EQ(std::string(identify.data.begin() + 24, identify.data.begin() + 34), "Test Drive");
  const Sent log = Send(*m, 'D', 2, 0x7F0002);
  EXPECT_EQ(log.data[128], 77);  // power-on hours
  // The responder answers an opcode it does not handle with kNvmeStatusInvalidField rather than
  // failing the call.
  EXPECT_EQ(Send(*m, 'D', 9, 0).completion.status, kNvmeStatusInvalidField);

  const Handle c = m->Open("\\\\.\\C:", Access::kQuery);
  // The link comes from the device's pcieLink. D:'s device gives none, so it gets nullopt.
  EXPECT_EQ(m->ControllerLink(c), (PcieLink{4, 2}));
  const Handle d = m->Open("\\\\.\\D:", Access::kQuery);
  EXPECT_EQ(m->ControllerLink(d), std::nullopt);
  // The vendor key "144d" is read as hex. An ID that is not listed gives nullopt.
  EXPECT_EQ(m->PciVendorName(0x144D), "Samsung Electronics Co Ltd");
  EXPECT_EQ(m->PciVendorName(0x8086), std::nullopt);
}

TEST(NvmeAdmin, CodecWritesWhatItReads) {
  const Machine read = ReadMachine(kMachine, "test.json");
  // Reading what WriteMachine wrote gives an equal Machine, so the codec drops nothing from this
  // file.
  const Machine again = ReadMachine(WriteMachine(read), "again.json");
  EXPECT_EQ(again, read);
  EXPECT_EQ(read.sections.devices.at("rules").nvme.size(), 4u);
  EXPECT_EQ(read.sections.pciVendors.at(0x144D), "Samsung Electronics Co Ltd");
}

TEST(NvmeAdmin, FaultsOfTheFileAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"devices": {"d": {"nvme": [{"cdw10": 1, "ok": true}]}}})", "needs \"opcode\""},
      {R"({"devices": {"d": {"nvme": [{"opcode": 6}]}}})", "needs an answer"},
      {R"({"devices": {"d": {"nvme": [{"opcode": 6, "status": "busy"}]}}})", "unknown status"},
      {R"({"devices": {"d": {"pcieLink": {"generation": 40}}}})", "generation"},
      {R"({"pciVendors": {"14D": "x"}})", "four hex digits"},
  };
  // Each faulty file must throw a MachineError whose message contains the given phrase. If
  // ReadMachine returns instead, ADD_FAILURE names the text that was accepted.
  for (const auto& [text, message] : cases) {
    try {
      ReadMachine(text, "bad.json");
      ADD_FAILURE() << text;
    } catch (const MachineError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zentrova::platform::sim
