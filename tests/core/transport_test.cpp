// The request blocks as the core fills them: byte layout of the first
// command's header, and what a later command keeps.

#include "core/transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <tuple>

#include "core/drive_table.h"
#include "core/text.h"
#include "support/machine.h"

namespace zentrova::core {
namespace {

// SetUp has to clear the 16 bytes of 0xEE written before it, since the first dump shows zeros
// after the two CDB bytes. The second half shows that SetCdbLength and SetCdb leave the rest of
// the block as it was.
TEST(ScsiRequestTest, SetUpAndLaterCommandsKeepWhatTheyDoNotWrite) {
  ScsiRequest r;
  // Because the CDB is filled with 0xEE first, any CDB byte that SetUp leaves uncleared shows as
  // EE in the dump below.
  r.SetCdb(std::vector<std::uint8_t>(16, 0xEE));  // left over from before the drive
  r.SetUp();
  r.SetCdbLength(12);
  r.SetDirection(Direction::kIn);
  r.SetTransferLength(1024);
  const std::uint8_t cdb[] = {0x06, 0x05};
  r.SetCdb(cdb);
  // The dump places the CDB at offset 28, where 06 05 appear. Only the first 48 bytes are
  // compared.
  EXPECT_EQ(SpacedHex(r.bytes().first(48)),
            "2C 00 00 00 01 00 0C 18 01 00 00 00 00 04 00 00 0A 00 00 00 00 00 00 00 "
            "30 00 00 00 06 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // A six-byte command writes two bytes; the rest of the CDB stays.
  r.SetCdbLength(6);
  const std::uint8_t next[] = {0x12, 0x56};
  r.SetCdb(next);
  // Offset 28 is where the first dump put the CDB. The new command overwrites only bytes 28 and
  // 29, so bytes 30 and 31 keep the zeros that SetUp left.
  EXPECT_EQ(SpacedHex(r.bytes().subspan(28, 4)), "12 56 00 00");
  // Neither SetCdbLength nor SetCdb touches the transfer length, so the 1024 set for the first
  // command is still there.
  EXPECT_EQ(r.transferLength(), 1024u);
}

// The whole block is compared, not a prefix, so a byte that SetUp leaves unset or that SetFlags or
// SetTaskFile writes in the wrong place breaks the expected dump.
TEST(AtaRequestTest, SetUpFillsTheWholeBlock) {
  AtaRequest r;
  r.SetUp();
  r.SetFlags(2);
  r.SetTaskFile({0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xEC});
  EXPECT_EQ(SpacedHex(r.bytes()),
            "28 00 02 00 00 00 00 00 00 02 00 00 03 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A0 EC 00");
}

// Both letters share device "d", whose SCSI commands fail with needs-privilege. All six sends
// report that reason through lastFailure, but the writer receives one line per drive, not one per
// failure.
TEST(TransportTest, FailuresCountAlikeAndTheirReasonIsToldOncePerDrive) {
  auto machine = testing::MachineFromText(R"({
    "drives": [ { "root": "E:\\", "device": "d" }, { "root": "F:\\", "device": "d" } ],
    "devices": { "d": { "scsiDefault": "fail", "failReason": "needs-privilege" } } })");
  std::vector<std::string> lines;
  Diagnostics diagnostics;
  diagnostics.SetWriter([&](std::string_view line) { lines.emplace_back(line); });
  Transport transport(*machine, &diagnostics);
  for (const char letter : {'E', 'F'}) {
    // The letter passed to SetHandle is the prefix of each diagnostic line, such as "E:".
    transport.SetHandle(
        machine->Open(std::string("\\\\.\\") + letter + ":", platform::Access::kReadWrite), letter);
    // The block is set up again for each drive before its length and direction are written.
    transport.scsi().SetUp();
    transport.scsi().SetCdbLength(6);
    transport.scsi().SetDirection(Direction::kNone);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(transport.SendScsi());
      EXPECT_EQ(transport.lastFailure(), platform::FailureReason::kNeedsPrivilege);
    }
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"E: SCSI pass-through failed: needs-privilege",
                                             "F: SCSI pass-through failed: needs-privilege"}));
}

// Sends one no-data SCSI command on the drive of `letter` and says
// whether it succeeded.
bool SendOn(Transport& transport, platform::Platform& machine, char letter,
            std::optional<DeviceKey> device) {
  // The optional device key is what lets the transport treat two letters as one device.
  transport.SetHandle(
      machine.Open(std::string("\\\\.\\") + letter + ":", platform::Access::kReadWrite), letter,
      device);
  transport.scsi().SetUp();
  transport.scsi().SetCdbLength(6);
  transport.scsi().SetDirection(Direction::kNone);
  return transport.SendScsi();
}

// E and F share one device key, so after E times out, the second E and the F send never reach the
// machine. H has no key, yet its second send is also held back. G's check condition and I's 9000
// ms latency still count as answers.
TEST(TransportTest, ADeviceThatTimesOutIsAskedNothingMoreInTheScan) {
  // E and F are two letters of the dead disk, G a healthy one, H a dead
  // drive whose device number is unknown, I slow but answering.
  auto machine = testing::MachineFromText(R"({
    "drives": [ { "root": "E:\\", "device": "dead" }, { "root": "F:\\", "device": "dead" },
                { "root": "G:\\", "device": "live" }, { "root": "H:\\", "device": "dead" },
                { "root": "I:\\", "device": "slow" } ],
    "devices": { "dead": { "hangAfter": 0 }, "live": { "scsiDefault": "check-condition" },
                 "slow": { "latencyMs": 9000 } } })");
  std::vector<std::string> lines;
  Diagnostics diagnostics;
  diagnostics.SetWriter([&](std::string_view line) { lines.emplace_back(line); });
  Transport transport(*machine, &diagnostics);
  const DeviceKey dead{7, 1}, live{7, 2}, slow{7, 3};
  for (const auto& [letter, device, answered] :
       {std::tuple{'E', std::optional(dead), false}, std::tuple{'E', std::optional(dead), false},
        std::tuple{'F', std::optional(dead), false}, std::tuple{'G', std::optional(live), true},
        std::tuple{'H', std::optional<DeviceKey>(), false},
        std::tuple{'H', std::optional<DeviceKey>(), false},
        std::tuple{'I', std::optional(slow), true}, std::tuple{'I', std::optional(slow), true}}) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(SendOn(transport, *machine, letter, device), answered);
    // Silent is true after every send that timed out or was held back. It is false after each
    // answer, check condition included.
    EXPECT_EQ(transport.Silent(), !answered);
    if (!answered) {
      EXPECT_EQ(transport.lastFailure(), platform::FailureReason::kTimedOut);
    }
  }
  // One request reached each dead device; the rest never left the program.
  std::string sentTo;
  // Each record's drive letter is appended in order, so "EGHII" shows both which requests reached
  // the machine and the order they arrived in.
  for (const auto& record : machine->Commands()) sentTo += record.drive;
  EXPECT_EQ(sentTo, "EGHII");
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "E: SCSI pass-through failed: timed-out",
                "E: the device did not answer in time; nothing more is sent to it in this scan",
                "H: SCSI pass-through failed: timed-out",
                "H: the device did not answer in time; nothing more is sent to it in this scan"}));
  // The next scan asks the device again.
  Transport nextScan(*machine);
  EXPECT_FALSE(SendOn(nextScan, *machine, 'E', dead));
  EXPECT_EQ(machine->Commands().size(), 6u);
}

// Once the shared stop flag is true, SendScsi and SendNvme return false without reaching the
// machine. Only the command sent before the flag was set is recorded.
TEST(TransportTest, OnceStoppedNothingIsSent) {
  auto machine = testing::MachineFromText(R"({
    "drives": [ { "root": "E:\\", "device": "d" } ],
    "devices": { "d": { "scsiDefault": "check-condition" } } })");
  std::atomic<bool> stop{false};
  Transport transport(*machine);
  transport.SetStop(&stop);
  EXPECT_TRUE(SendOn(transport, *machine, 'E', std::nullopt));
  stop = true;
  EXPECT_FALSE(SendOn(transport, *machine, 'E', std::nullopt));
  platform::NvmeCompletion completion;
  EXPECT_FALSE(transport.SendNvme({}, completion, transport.buffer()));
  EXPECT_EQ(machine->Commands().size(), 1u);
  // Being stopped is not a timeout, so the transport is not marked silent.
  EXPECT_FALSE(transport.Silent());
}

// IndexOf maps a letter to its character code, so 'A' is 65 and 'F' is 70. FindLetter returns 70
// for F while that row holds data and nothing once EmptyRow has cleared it. Row 69 (E) is
// untouched.
TEST(DriveTableTest, RowsAreKeyedByLetterCodeAndEmptiedAlone) {
  DriveTable table;
  table.row(DriveTable::IndexOf('E'))[DriveLetter] = "E";
  table.row(DriveTable::IndexOf('F'))[DriveLetter] = "F";
  table.row(DriveTable::IndexOf('F'))[FlashId] = "98DE9532";
  EXPECT_EQ(DriveTable::IndexOf('A'), 65u);
  EXPECT_EQ(DriveTable::IndexOf('Z'), 90u);
  EXPECT_EQ(table.FindLetter('F'), 70u);
  EXPECT_EQ(table.FindLetter('G'), std::nullopt);
  table.EmptyRow(70);
  EXPECT_EQ(table.FindLetter('F'), std::nullopt);
  EXPECT_EQ(table.row(70)[FlashId], "");
  EXPECT_EQ(table.row(69)[DriveLetter], "E");
}

}  // namespace
}  // namespace zentrova::core
