// What the field's reference tools send to a bridge, written from their
// public source: smartctl's SAT device and its USB NVMe bridge devices
// (-d sat, sntasmedia, sntrealtek, sntjmicron) and hdparm's SG_IO path.
// Each emulated bridge answers every one of these as the bridge it stands
// for would, so that the real-kernel test can run the tools against the
// gadgets.

#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::emulators {
namespace {

namespace sb = platform::scsi_block;
using testing::ScsiRequest;

// A SATA disk behind a USB bridge whose rules give the task files in the
// program's own form (device A0h), and an NVMe drive behind each of the
// three NVMe bridges.
constexpr char kMachine[] = R"({ "drives": [
    { "root": "E:\\", "device": "sata" }, { "root": "F:\\", "device": "asmedia" },
    { "root": "G:\\", "device": "realtek" }, { "root": "H:\\", "device": "jmicron" } ],
  "devices": {
    "sata": { "responder": "sat-bridge", "ataDefault": "aborted",
      "ata": [ { "taskFile": "00 01 00 00 00 A0 EC", "data": { "size": 512, "at": { "0": "40 00" } } },
               { "taskFile": "D0 01 00 4F C2 00 B0", "data": { "size": 512, "at": { "0": "10 00" } } },
               { "taskFile": "D5 01 00 4F C2 00 B0", "data": { "size": 512, "at": { "0": "01 00" } } } ] },
    "asmedia": { "responder": "asmedia-nvme-bridge", "params": { "model": "Bridged NVMe" } },
    "realtek": { "responder": "realtek-nvme-bridge", "params": { "model": "Bridged NVMe" } },
    "jmicron": { "responder": "jmicron-nvme-bridge", "params": { "model": "Bridged NVMe" } } } })";

struct Sent {
  bool ok = false;
  std::uint8_t status = 0;
  std::uint32_t transferred = 0;
  std::vector<std::uint8_t> buffer;
};

Sent Send(platform::sim::SimMachine& machine, char drive, const std::string& cdb,
          std::uint8_t dataIn, std::uint32_t transfer, std::vector<std::uint8_t> buffer = {}) {
  ScsiRequest request(cdb, dataIn, transfer);
  buffer.resize(std::max<std::size_t>(buffer.size(), transfer), 0);
  const std::string path = std::string("\\\\.\\") + drive + ":";
  const platform::Handle h = machine.Open(path, platform::Access::kReadWrite);
  const bool ok = machine.ScsiPassThrough(h, request.block, buffer).ok;
  machine.Close(h);
  return {ok, request.Status(), request.Transferred(), std::move(buffer)};
}

// One command a reference tool sends, and a byte of the answer it reads.
struct Reference {
  const char* what;
  char drive;
  const char* cdb;
  std::uint32_t transfer;
  std::size_t at;
  std::uint8_t expected;
};

constexpr Reference kSingleCommands[] = {
    // smartctl -d sat: 16-byte ATA PASS-THROUGH, PIO data-in, one block
    // counted in the sector count, device register 00h.
    {"smartctl IDENTIFY DEVICE", 'E', "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00", 512, 0,
     0x40},
    {"smartctl SMART READ DATA", 'E', "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00", 512, 0,
     0x10},
    {"smartctl SMART READ LOG directory", 'E', "85 08 0E 00 D5 00 01 00 00 00 4F 00 C2 00 B0 00",
     512, 0, 0x01},
    // hdparm -I: the same pass-through with the LBA bit set in the device
    // register (40h).
    {"hdparm IDENTIFY DEVICE", 'E', "85 08 0E 00 00 00 01 00 00 00 00 00 00 40 EC 00", 512, 0,
     0x40},
    // smartctl -d sntasmedia: E6 <opcode> 00 <CDW10 7:0> 00 00 <CDW10 31:24>
    // <CDW10 23:16> <CDW13> <CDW12>.
    {"sntasmedia Identify Controller", 'F', "E6 06 00 01 00 00 00 00 00 00 00 00 00 00 00 00", 4096,
     24, 'B'},
    {"sntasmedia Identify Namespace", 'F', "E6 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 4096,
     0, 0xB0},
    {"sntasmedia SMART / Health log", 'F', "E6 02 00 02 00 00 00 7F 00 00 00 00 00 00 00 00", 512,
     1, 0x37},
    {"sntasmedia Error Information log, 16 entries", 'F',
     "E6 02 00 01 00 00 00 FF 00 00 00 00 00 00 00 00", 1024, 0, 0x00},
    // smartctl -d sntrealtek: E4 <length, low byte first> <opcode> <CDW10 7:0>;
    // log pages cut to 512 bytes.
    {"sntrealtek Identify Controller", 'G', "E4 00 10 06 01 00 00 00 00 00 00 00 00 00 00 00", 4096,
     24, 'B'},
    {"sntrealtek Identify Namespace", 'G', "E4 00 10 06 00 00 00 00 00 00 00 00 00 00 00 00", 4096,
     0, 0xB0},
    {"sntrealtek SMART / Health log", 'G', "E4 00 02 02 02 00 00 00 00 00 00 00 00 00 00 00", 512,
     1, 0x37},
    {"sntrealtek Error Information log", 'G', "E4 00 02 02 01 00 00 00 00 00 00 00 00 00 00 00",
     512, 0, 0x00},
};

TEST(ReferenceCommands, EveryBridgeAnswersWhatTheReferenceToolsSend) {
  auto machine = testing::MachineFromText(kMachine);
  for (const Reference& r : kSingleCommands) {
    SCOPED_TRACE(r.what);
    const Sent sent = Send(*machine, r.drive, r.cdb, sb::kDataInDirection, r.transfer);
    ASSERT_TRUE(sent.ok);
    EXPECT_EQ(sent.status, sb::kStatusGood);
    EXPECT_EQ(sent.transferred, r.transfer);
    EXPECT_EQ(sent.buffer[r.at], r.expected);
  }
}

// smartctl -d sntjmicron: three ATA PASS-THROUGH (12) commands with a
// 24-bit length in bytes 3-5: the 512-byte command block (80h), the data
// phase (82h: DMA in) and the response (8Fh), "NVME" and the completion.
TEST(ReferenceCommands, JmicronBridgeAnswersTheThreePhases) {
  constexpr std::uint32_t kSignature = 0x454D564E;  // "NVME"
  constexpr std::size_t kOpcodeAt = 8, kCdw10At = 48, kStatusDword = 20;
  auto machine = testing::MachineFromText(kMachine);
  std::vector<std::uint8_t> block(512, 0);
  platform::WriteLe32(block, 0, kSignature);
  block[kOpcodeAt] = 0x06;                     // Identify
  platform::WriteLe32(block, kCdw10At, 0x01);  // the controller
  const Sent command =
      Send(*machine, 'H', "A1 80 00 00 02 00 00 00 00 00 00 00", sb::kDataOut, 512, block);
  ASSERT_TRUE(command.ok);
  EXPECT_EQ(command.status, sb::kStatusGood);

  const Sent data =
      Send(*machine, 'H', "A1 82 00 00 10 00 00 00 00 00 00 00", sb::kDataInDirection, 4096);
  ASSERT_TRUE(data.ok);
  EXPECT_EQ(data.status, sb::kStatusGood);
  EXPECT_EQ(data.buffer[24], 'B');

  const Sent response =
      Send(*machine, 'H', "A1 8F 00 00 02 00 00 00 00 00 00 00", sb::kDataInDirection, 512);
  ASSERT_TRUE(response.ok);
  EXPECT_EQ(response.status, sb::kStatusGood);
  EXPECT_EQ(platform::ReadLe32(response.buffer, 0), kSignature);
  EXPECT_EQ(platform::ReadLe32(response.buffer, kStatusDword) >> 17, 0u);
}

}  // namespace
}  // namespace zentrova::emulators
