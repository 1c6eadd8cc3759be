// The core's 32-bit request blocks travel to Windows as the native 64-bit
// structures and come back: the request the device sees is the request the
// core wrote, and what the device returns lands in the core's block as if
// the device had written it there.

#include "platform/windows/native_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/byte_order.h"
#include "platform/request_codec.h"
#include "platform/sense_data.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/windows_platform.h"
#include "support/machine.h"
#include "support/requests.h"

namespace zentrova::platform::windows {
namespace {

namespace sb = scsi_block;
namespace ab = ata_block;

// An address that does not fit in 32 bits, so the round trip shows the native buffer pointer field
// keeps all 64 bits.
constexpr std::uint64_t kAddress = 0x00007FF612345678;

// One core request: its CDB as hex text, the direction value, the transfer length and the timeout.
struct ScsiCase {
  const char* cdb;
  std::uint8_t dataIn;
  std::uint32_t transfer;
  std::uint32_t timeout;
};

// One device answer. Each one is applied to every request in turn.
struct DeviceOutcome {
  std::uint32_t transferred;
  std::uint8_t status;
  std::vector<std::uint8_t> sense;  // empty: the device returned none
};

// Every request is combined with every outcome. Each pair goes from the core block to the native
// structure, from the native structure to the block the device sees, and back again.
TEST(NativeRequests, ScsiBlocksRoundTripThroughTheNativeLayout) {
  // The cases include a zero-length request with no data and the largest 32-bit timeout, so
  // boundary values must survive the trip.
  const std::vector<ScsiCase> requests = {
      {"12 00 00 00 24 00", sb::kDataInDirection, 36, 10},
      {"06 F0 00 00 00 00 00 00 00 00 00 00", sb::kDataOut, 65536, 30},
      {"00", sb::kNoData, 0, 1},
      {"28 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00", sb::kDataInDirection, 512, 0xFFFFFFFF},
  };
  const auto checkCondition =
      sense::FixedSense(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
  const std::vector<DeviceOutcome> outcomes = {
      {36, sb::kStatusGood, {}},
      {0, sb::kStatusCheckCondition, {checkCondition.begin(), checkCondition.end()}},
  };
  for (const ScsiCase& c : requests) {
    for (const DeviceOutcome& o : outcomes) {
      SCOPED_TRACE(std::string(c.cdb) + " status " + std::to_string(o.status));
      testing::ScsiRequest core(c.cdb, c.dataIn, c.transfer, c.timeout);
      // Sense of an earlier command, which a request without sense keeps.
      std::iota(core.block.begin() + sb::kSenseArea, core.block.end(), std::uint8_t{0xA0});
      // The decoded fields are the reference that every later view of the request is compared
      // with.
      const auto fields = DecodeScsiRequest(core.block, 65546);
      ASSERT_TRUE(fields);

      // The native header's length, its sense offset, its buffer address and its fields each read
      // back as the core wrote them.
      NativeScsiRequest native = ToNativeScsi(*fields, core.block, kAddress);
      EXPECT_EQ(ReadLe16(native, native_scsi::kLength), native_scsi::kStructSize);
      EXPECT_EQ(ReadLe32(native, native_scsi::kSenseInfoOffset), native_scsi::kSenseBuffer);
      EXPECT_EQ(ScsiBufferAddress(native), kAddress);
      EXPECT_EQ(ScsiFieldsOfNative(native), *fields);

      // The emulated side sees the core's request, and the device answers.
      std::vector<std::uint8_t> device(sb::kSize);
      // Rebuilds a core-layout block from the native structure, as the emulated side receives it.
      // It must decode to the same fields.
      BlockOfNativeScsi(native, device);
      EXPECT_EQ(DecodeScsiBlock(device), fields);
      // An empty sense vector becomes nullopt, meaning the device returned no sense.
      const ScsiOutcome outcome{
          o.transferred, o.status,
          o.sense.empty() ? std::nullopt : std::optional(std::span<const std::uint8_t>(o.sense))};
      // The device writes its outcome into its own block, which is then copied into the native
      // structure.
      WriteScsiOutcome(device, outcome);
      WriteNativeScsiOutcome(device, native);

      // The expected block is the core block with the outcome written in place. If the copy back
      // matches it, the native trip changed nothing else, including the earlier sense kept when
      // none is returned.
      std::vector<std::uint8_t> expected = core.block;
      WriteScsiOutcome(expected, outcome);
      ReturnScsiOutcome(native, core.block);
      EXPECT_EQ(core.block, expected);
    }
  }
}

// The ATA counterpart: data-in, data-out and no-data task files each go from the core block to
// native and back.
TEST(NativeRequests, AtaBlocksRoundTripThroughTheNativeLayout) {
  const std::vector<std::pair<const char*, std::uint16_t>> requests = {
      {"00 00 00 00 00 A0 EC", ab::kFlagDataIn},
      {"D6 01 E0 4F C2 A0 B0", ab::kFlagDataOut},
      {"EF 02 00 00 00 A0 B0", 0},
  };
  for (const auto& [taskFile, flags] : requests) {
    SCOPED_TRACE(taskFile);
    testing::AtaRequest core(taskFile, flags);
    // The previous task file is filled with 0x11, so any byte the return path wrongly skips or
    // writes shows up in the comparison.
    std::fill_n(core.block.begin() + ab::kPreviousTaskFile, 7, 0x11);
    const auto fields = DecodeAtaRequest(core.block, 512);
    ASSERT_TRUE(fields);
    NativeAtaRequest native = ToNativeAta(*fields, kAddress);
    EXPECT_EQ(ReadLe16(native, native_ata::kLength), native_ata::kSize);
    EXPECT_EQ(AtaBufferAddress(native), kAddress);
    EXPECT_EQ(AtaFieldsOfNative(native), *fields);

    std::vector<std::uint8_t> device(ab::kSize);
    BlockOfNativeAta(native, device);
    EXPECT_EQ(DecodeAtaBlock(device), fields);
    // Distinct register values, so a register copied back to the wrong place cannot go unnoticed.
    const TaskFile registers = {0x04, 0x01, 0x02, 0x03, 0x04, 0xA0, 0x51};
    WriteAtaOutcome(device, registers);
    WriteNativeAtaOutcome(device, native);

    std::vector<std::uint8_t> expected = core.block;
    WriteAtaOutcome(expected, registers);
    ReturnAtaOutcome(native, core.block);
    EXPECT_EQ(core.block, expected);
  }
}

// A request whose transfer would run past the data buffer, or whose block
// names no direction, never reaches Windows.
TEST(NativeRequests, ARequestThatCannotBeSentNeverReachesTheDevice) {
  // A machine with one drive that answers a single SCSI command. Its command log shows whether
  // anything reached the device.
  auto machine = testing::MachineFromText(R"({
    "drives": [ { "root": "E:\\", "device": "disk" } ],
    "devices": { "disk": { "scsi": [ { "cdb": "12 00 00 00 24 00", "ok": true } ] } } })");
  EmulatedWindows windows(*machine);
  WindowsPlatform backend(windows);
  const Handle h = backend.Open("\\\\.\\E:", Access::kReadWrite);
  std::vector<std::uint8_t> buffer(64);
  // Asks for 65 bytes against a 64-byte buffer.
  testing::ScsiRequest tooLong("12 00 00 00 24 00", sb::kDataInDirection, 65);
  testing::ScsiRequest noDirection("12 00 00 00 24 00", 7, 36);
  // Both direction flags at once, which names no single direction.
  testing::AtaRequest bothWays("00 00 00 00 00 A0 EC", ab::kFlagDataIn | ab::kFlagDataOut, 64);
  EXPECT_FALSE(backend.ScsiPassThrough(h, tooLong.block, buffer));
  EXPECT_FALSE(backend.ScsiPassThrough(h, noDirection.block, buffer));
  EXPECT_FALSE(backend.AtaPassThrough(h, bothWays.block, buffer));
  // None of the three rejected requests reached the device.
  EXPECT_TRUE(machine->Commands().empty());

  // Exactly the buffer's size, the largest transfer allowed. It is sent and reaches the machine
  // once.
  testing::ScsiRequest fits("12 00 00 00 24 00", sb::kDataInDirection, 64);
  EXPECT_TRUE(backend.ScsiPassThrough(h, fits.block, buffer));
  EXPECT_EQ(machine->Commands().size(), 1u);
  backend.Close(h);
  EXPECT_EQ(windows.OpenHandles(), 0u);
}

}  // namespace
}  // namespace zentrova::platform::windows
