// The simulated USB-to-NVMe bridges against the commands the field's
// reference tool sends through them (smartctl -d sntjmicron, sntasmedia,
// sntrealtek, as its public source builds them): each must be taken and
// answered with the drive's data; forms the reference does not use must be
// refused the way a bridge refuses (check condition, illegal request); a
// command the drive fails must come back as the bridge reports it.
//
// The bytes below are written from the reference's description, not from
// the program's sender:
//   JMicron  A1 <80h | protocol> 00 <length, 3 bytes, high first> 00..
//            (12 bytes); protocol 0: 512-byte block out, "NVME" in dword 0,
//            opcode in dword 2, NSID in dword 3, CDW10..15 in dwords 12..17;
//            2: data in; 1: no data; 3: data out; F: 512-byte reply in,
//            "NVME" in dword 0, result in dword 2, status in bits 31:17 of
//            dword 5.
//   ASMedia  E6 <opcode> 00 <CDW10 bits 7:0> 00 00 <bits 31:24> <bits 23:16>
//            (16 bytes), data in; logs of at most 512 bytes (smartctl 7.3)
//            or whole (later versions).
//   Realtek  E4 <length, low first> <opcode> <CDW10 bits 7:0> (16 bytes),
//            data in; logs of at most 512 bytes.
// smartctl -x reads Identify Controller (NSID 0, CNS 1), Identify Namespace
// 1 (when the controller has one namespace), the SMART / Health log (NSID
// FFFFFFFFh, 512 bytes) and 16 entries of the Error Information log (NSID
// FFFFFFFFh, 1024 bytes).

#include <gtest/gtest.h>

#include "platform/sense_data.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::emulators {
namespace {

namespace sb = platform::scsi_block;
using testing::Bytes;
using testing::ScsiRequest;

constexpr char kMachine[] = R"({ "drives": [
    { "root": "J:\\", "device": "jmicron" },
    { "root": "A:\\", "device": "asmedia" },
    { "root": "R:\\", "device": "realtek" } ],
  "devices": {
    "jmicron": { "responder": "jmicron-nvme-bridge", "params": DRIVE },
    "asmedia": { "responder": "asmedia-nvme-bridge", "params": DRIVE },
    "realtek": { "responder": "realtek-nvme-bridge", "params": DRIVE } } })";

constexpr char kDrive[] =
    R"({ "model": "Reference SSD", "temperatureCelsius": 41, "powerOnHours": 4660,
         "namespaceBlocks": "0x12345678" })";

std::string Machine(const std::string& drive) {
  std::string text = kMachine;
  for (std::size_t at; (at = text.find("DRIVE")) != std::string::npos;) {
    text.replace(at, 5, drive);
  }
  return text;
}

// The 512-byte command block of the JMicron bridge.
std::vector<std::uint8_t> Block(std::uint8_t opcode, std::uint32_t nsid, std::uint32_t cdw10) {
  std::vector<std::uint8_t> block(512, 0);
  platform::WriteLe32(block, 0, 0x454D564E);
  platform::WriteLe32(block, 8, opcode);
  platform::WriteLe32(block, 12, nsid);
  platform::WriteLe32(block, 48, cdw10);
  return block;
}

// Expected: success with these bytes at these offsets of the data-in (and
// exactly `transfer` bytes moved), or a check condition with this ASC.
struct Expect {
  std::vector<std::pair<std::size_t, std::string>> bytes;
  std::optional<std::uint8_t> refusedAsc;
};
const Expect kGood{};
const Expect kInvalidField{{}, platform::sense::kAscInvalidField};
const Expect kInvalidOpcode{{}, platform::sense::kAscInvalidOpcode};

struct Step {
  char drive;
  std::string cdb;
  std::uint8_t dataIn;
  std::uint32_t transfer;
  std::vector<std::uint8_t> out;  // data-out bytes
  Expect expect;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

// The JMicron steps of one admin command: the command block, one data
// phase, the reply with this status dword.
Step CommandBlock(std::vector<std::uint8_t> block) {
  return {'J', "A1 80 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512, std::move(block), kGood};
}
Step DataIn(const std::string& length, std::uint32_t transfer, Expect data) {
  return {'J',
          "A1 82 00 " + length + " 00 00 00 00 00 00",
          sb::kDataInDirection,
          transfer,
          {},
          std::move(data)};
}
Step Reply(const std::string& status) {
  return {'J',
          "A1 8F 00 00 02 00 00 00 00 00 00 00",
          sb::kDataInDirection,
          512,
          {},
          Expect{{{0, "4E 56 4D 45"}, {20, status}}, std::nullopt}};
}
std::vector<Step> Jmicron(std::uint8_t opcode, std::uint32_t nsid, std::uint32_t cdw10, Step data,
                          const std::string& status) {
  return {CommandBlock(Block(opcode, nsid, cdw10)), std::move(data), Reply(status)};
}

constexpr char kSuccess[] = "00 00 01 00";  // status 0, phase tag set

const Expect kController{{{24, "52 65 66 65 72 65 6E 63 65 20 53 53 44 20"}, {516, "01 00 00 00"}},
                         std::nullopt};
const Expect kNamespace{{{0, "78 56 34 12 00 00 00 00"}, {128, "00 00 09 00"}}, std::nullopt};
const Expect kHealth{{{1, "3A 01"}, {128, "34 12 00 00"}}, std::nullopt};
Expect NoErrors(std::size_t bytes) {
  return {{{0, "00 00 00 00 00 00 00 00"}, {bytes - 8, "00 00 00 00 00 00 00 00"}}, std::nullopt};
}

void Play(const Case& c, const std::string& drive = kDrive) {
  auto machine = testing::MachineFromText(Machine(drive));
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const std::string where = std::string(c.what) + ", step " + std::to_string(i + 1);
    ScsiRequest request(step.cdb, step.dataIn, step.transfer);
    std::vector<std::uint8_t> buffer(8192, 0xEE);
    std::copy(step.out.begin(), step.out.end(), buffer.begin());
    const auto h =
        machine->Open(std::string("\\\\.\\") + step.drive + ":", platform::Access::kReadWrite);
    ASSERT_TRUE(machine->ScsiPassThrough(h, request.block, buffer).ok) << where;
    machine->Close(h);
    if (step.expect.refusedAsc) {
      ASSERT_EQ(request.Status(), sb::kStatusCheckCondition) << where;
      const auto keys =
          platform::sense::KeysOf(std::span(request.block).subspan(sb::kSenseArea, 24));
      ASSERT_TRUE(keys) << where;
      EXPECT_EQ(keys->key, platform::sense::kKeyIllegalRequest) << where;
      EXPECT_EQ(keys->asc, *step.expect.refusedAsc) << where;
      continue;
    }
    ASSERT_EQ(request.Status(), sb::kStatusGood) << where;
    if (step.dataIn == sb::kDataInDirection) {
      EXPECT_EQ(request.Transferred(), step.transfer) << where;
    }
    for (const auto& [at, hex] : step.expect.bytes) {
      const auto want = Bytes(hex);
      EXPECT_EQ(std::vector(buffer.begin() + at, buffer.begin() + at + want.size()), want)
          << where << " at " << at;
    }
  }
}

TEST(NvmeBridges, TakeTheReferenceCommandsAndAnswerTheDrivesData) {
  const Case cases[] = {
      {"JMicron Identify Controller",
       Jmicron(0x06, 0, 1, DataIn("00 10 00", 4096, kController), kSuccess)},
      {"JMicron Identify Namespace 1",
       Jmicron(0x06, 1, 0, DataIn("00 10 00", 4096, kNamespace), kSuccess)},
      {"JMicron SMART / Health log",
       Jmicron(0x02, 0xFFFFFFFF, 0x007F0002, DataIn("00 02 00", 512, kHealth), kSuccess)},
      {"JMicron Error Information log, 16 entries",
       Jmicron(0x02, 0xFFFFFFFF, 0x00FF0001, DataIn("00 04 00", 1024, NoErrors(1024)), kSuccess)},
      {"ASMedia Identify Controller",
       {{'A',
         "E6 06 00 01 00 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kController}}},
      {"ASMedia Identify Namespace 1",
       {{'A',
         "E6 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kNamespace}}},
      {"ASMedia SMART / Health log",
       {{'A',
         "E6 02 00 02 00 00 00 7F 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kHealth}}},
      {"ASMedia Error Information log, cut to 512 bytes",
       {{'A',
         "E6 02 00 01 00 00 00 7F 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         NoErrors(512)}}},
      {"ASMedia Error Information log, 16 entries",
       {{'A',
         "E6 02 00 01 00 00 00 FF 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         1024,
         {},
         NoErrors(1024)}}},
      {"Realtek Identify Controller",
       {{'R',
         "E4 00 10 06 01 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kController}}},
      {"Realtek Identify Namespace 1",
       {{'R',
         "E4 00 10 06 00 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kNamespace}}},
      {"Realtek SMART / Health log",
       {{'R',
         "E4 00 02 02 02 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kHealth}}},
      {"Realtek Error Information log, cut to 512 bytes",
       {{'R',
         "E4 00 02 02 01 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         NoErrors(512)}}},
  };
  for (const Case& c : cases) Play(c);
}

TEST(NvmeBridges, RefuseFormsTheReferenceDoesNotUse) {
  const auto identify = Block(0x06, 0, 1);
  const Step command{'J',  "A1 80 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512, identify,
                     kGood};
  auto unsigned_ = identify;
  unsigned_[0] = 0;
  const Case cases[] = {
      {"JMicron 16-bit length of the command block",
       {{'J', "A1 80 00 02 00 00 00 00 00 00 00 00", sb::kDataOut, 512, identify, kInvalidField}}},
      {"JMicron 16-bit length of the data phase",
       {command,
        {'J',
         "A1 82 00 10 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"JMicron length disagrees with the transfer",
       {command,
        {'J',
         "A1 82 00 00 10 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kInvalidField}}},
      {"JMicron unknown protocol 4",
       {command,
        {'J',
         "A1 84 00 00 10 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"JMicron unknown protocol E",
       {command,
        {'J',
         "A1 8E 00 00 02 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kInvalidField}}},
      {"JMicron not an admin command",
       {command,
        {'J',
         "A1 02 00 00 10 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"JMicron reserved byte set",
       {command,
        {'J',
         "A1 82 00 00 10 00 01 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"JMicron block without the signature",
       {{'J', "A1 80 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512, unsigned_, kInvalidField}}},
      {"JMicron data phase without a command block",
       {{'J',
         "A1 82 00 00 10 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"JMicron reply before any command",
       {{'J',
         "A1 8F 00 00 02 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kInvalidField}}},
      {"JMicron reply before the data phase",
       {command,
        {'J',
         "A1 8F 00 00 02 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         512,
         {},
         kInvalidField}}},
      {"JMicron no-data phase for a data-in opcode",
       {command, {'J', "A1 81 00 00 00 00 00 00 00 00 00 00", sb::kNoData, 0, {}, kInvalidField}}},
      {"JMicron 16-byte CDB",
       {{'J',
         "A1 82 00 00 10 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidOpcode}}},
      {"ASMedia transfer disagrees with the log's length",
       {{'A',
         "E6 02 00 02 00 00 00 7F 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"ASMedia reserved byte set",
       {{'A',
         "E6 06 01 01 00 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         4096,
         {},
         kInvalidField}}},
      {"Realtek length disagrees with the transfer",
       {{'R',
         "E4 00 02 02 02 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         1024,
         {},
         kInvalidField}}},
      {"Realtek log longer than 512 bytes",
       {{'R',
         "E4 00 04 02 01 00 00 00 00 00 00 00 00 00 00 00",
         sb::kDataInDirection,
         1024,
         {},
         kInvalidField}}},
  };
  for (const Case& c : cases) Play(c);
}

// A command the drive fails: the JMicron bridge moves zeros in the data
// phase and hands the status over in the reply; the single-command bridges
// end it in a check condition.
TEST(NvmeBridges, ACommandTheDriveFailsComesBackAsItsStatus) {
  const Expect zeros = NoErrors(512);
  const std::string failing = R"({ "failing": "health-log" })";
  const struct {
    Case c;
    const char* drive;
  } cases[] = {
      {{"JMicron SMART / Health log the drive fails (Internal Error)",
        Jmicron(0x02, 0xFFFFFFFF, 0x007F0002, DataIn("00 02 00", 512, zeros), "00 00 0D 00")},
       failing.c_str()},
      {{"JMicron Self-test log, not announced (Invalid Log Page)",
        Jmicron(0x02, 0xFFFFFFFF, 0x00FF0006, DataIn("00 04 00", 1024, NoErrors(1024)),
                "00 00 13 02")},
       kDrive},
      {{"JMicron Identify Namespace FFFFFFFFh (Invalid Namespace or Format)",
        Jmicron(0x06, 0xFFFFFFFF, 0, DataIn("00 10 00", 4096, NoErrors(4096)), "00 00 17 00")},
       kDrive},
      {{"JMicron no-data Device Self-test (Invalid Command Opcode)",
        {CommandBlock(Block(0x14, 1, 1)),
         {'J', "A1 81 00 00 00 00 00 00 00 00 00 00", sb::kNoData, 0, {}, kGood},
         Reply("00 00 03 00")}},
       kDrive},
      {{"JMicron data-out Firmware Image Download (Invalid Command Opcode)",
        {CommandBlock(Block(0x11, 0, 0x7F)),
         {'J', "A1 83 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512,
          std::vector<std::uint8_t>(512, 0x5A), kGood},
         Reply("00 00 03 00")}},
       kDrive},
      {{"ASMedia SMART / Health log the drive fails",
        {{'A',
          "E6 02 00 02 00 00 00 7F 00 00 00 00 00 00 00 00",
          sb::kDataInDirection,
          512,
          {},
          kInvalidOpcode}}},
       failing.c_str()},
      {{"Realtek Self-test log, not announced",
        {{'R',
          "E4 00 02 02 06 00 00 00 00 00 00 00 00 00 00 00",
          sb::kDataInDirection,
          512,
          {},
          kInvalidOpcode}}},
       kDrive},
  };
  for (const auto& [c, drive] : cases) Play(c, drive);
}

}  // namespace
}  // namespace zentrova::emulators
