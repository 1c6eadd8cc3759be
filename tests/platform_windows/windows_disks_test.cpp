// The Windows backend's whole disks over the emulated Windows: blocks read
// and written through unbuffered handles whatever the caller's buffers,
// the refusal of a program without administrator rights, and every handle
// closed.

#include "platform/windows/windows_disks.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/windows/emulated_windows.h"
#include "platform/windows/win32_constants.h"
#include "support/machine.h"

namespace zentrova::platform::windows {
namespace {

// The emulated machine has one drive, E:, whose device number 1 names a physical drive of 16777216
// bytes (16u << 20, the size the checks below expect) with 4096-byte blocks.
constexpr const char* kStick = R"({
  "drives": [ { "root": "E:\\", "driveType": 2,
    "descriptor": { "busType": 7, "vendor": "Generic ", "product": "Flash Disk",
                    "serial": "0123456789AB" },
    "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 0 } } ],
  "physicalDrives": { "1": { "lengthBytes": 16777216, "medium": { "blockBytes": 4096 } } } })";

// This is the spelling the backend reports. Describe is asked below with a lowercase path and must
// still answer with this spelling.
constexpr const char* kDisk = "\\\\.\\PHYSICALDRIVE1";

// Members are built in declaration order. The machine must come first because the emulated Windows
// borrows it and its disks, and WindowsDisks then wraps that Windows. The faults reach the
// emulated Windows, so a test can run without elevation.
struct DisksOver {
  explicit DisksOver(Faults faults = {})
      : machine(testing::MachineFromText(kStick)),
        windows(*machine, std::move(faults), nullptr, &machine->Disks()),
        disks(windows) {}
  std::unique_ptr<sim::SimMachine> machine;
  EmulatedWindows windows;
  WindowsDisks disks;
};

TEST(WindowsDisks, ReadsAndWritesBlocksWhateverTheCallersBuffers) {
  DisksOver over;
  // The lowercase path still finds the disk. The model joins vendor "Generic " and product "Flash
  // Disk", and the vendor's trailing space gives the single space.
  const auto identity = over.disks.Describe("\\\\.\\physicaldrive1");
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->path, kDisk);
  EXPECT_EQ(identity->model, "Generic Flash Disk");
  EXPECT_EQ(identity->serial, "0123456789AB");
  EXPECT_EQ(identity->sizeBytes, 16u << 20);
  // Neither a drive number with no physical drive nor a volume path is described as a whole disk.
  EXPECT_FALSE(over.disks.Describe("\\\\.\\PHYSICALDRIVE2"));
  EXPECT_FALSE(over.disks.Describe("\\\\.\\E:"));
  {
    // This scope destroys the opened device before the handle count is checked at its end.
    OpenedDisk opened = over.disks.OpenForWriting(kDisk);
    ASSERT_TRUE(opened.device) << opened.message;
    EXPECT_EQ(opened.device->BlockBytes(), 4096u);
    EXPECT_EQ(opened.device->SizeBytes(), 16u << 20);
    // More than one transfer, from and into bytes that are not aligned.
    const std::size_t size = (3u << 20) + 4096;
    // Each vector holds one extra byte, so data() + 1 gives spans offset by one byte from the
    // vectors' start. The uint8_t pattern from iota wraps past 255.
    std::vector<std::uint8_t> out(size + 1), in(size + 1);
    std::iota(out.begin(), out.end(), std::uint8_t{1});
    const std::span<const std::uint8_t> written(out.data() + 1, size);
    ASSERT_TRUE(opened.device->Write(8192, written));
    ASSERT_TRUE(opened.device->Read(8192, std::span(in.data() + 1, size)));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), in.begin() + 1));
    // Past the end, Windows' error is told.
    const BlockIoResult past = opened.device->Read(16u << 20, std::span(in.data(), 4096));
    EXPECT_FALSE(past);
    EXPECT_EQ(past.error, "reading failed: Windows error 27");
  }
  EXPECT_EQ(over.windows.OpenHandles(), 0u);
}

// The emulated Windows fails an unbuffered transfer that is not aligned,
// as Windows does, so the test above proves the backend aligns it.
TEST(WindowsDisks, AnUnbufferedHandleTakesOnlyAlignedTransfers) {
  DisksOver over;
  const WinHandle h =
      over.windows.CreateFileA(kDisk, kGenericRead | kGenericWrite, kFileShareRead, kOpenExisting,
                               kFileFlagNoBuffering | kFileFlagWriteThrough);
  ASSERT_NE(h, kInvalidWinHandle);
  std::vector<std::uint8_t> room(3 * 4096);
  const auto address = reinterpret_cast<std::uintptr_t>(room.data());
  // This rounds the address up to the next 4096 boundary. An address 16 past a boundary moves by
  // 4080; for an aligned address, the outer % 4096 gives 0 instead of 4096. Three blocks of room
  // leave space for the shift, the block and the 8-byte offset below.
  std::uint8_t* block = room.data() + (4096 - address % 4096) % 4096;
  std::uint32_t n = 0;
  EXPECT_TRUE(over.windows.ReadFileAt(h, 4096, std::span(block, 4096), &n));
  EXPECT_EQ(n, 4096u);
  const struct {
    std::uint64_t offset;
    std::size_t at, size;
  } unaligned[] = {{512, 0, 4096}, {4096, 0, 512}, {4096, 8, 4096}};
  for (const auto& u : unaligned) {
    EXPECT_FALSE(over.windows.ReadFileAt(h, u.offset, std::span(block + u.at, u.size), &n));
    EXPECT_EQ(over.windows.GetLastError(), error::kInvalidParameter);
  }
  EXPECT_TRUE(over.windows.CloseHandle(h));
}

TEST(WindowsDisks, WithoutAdministratorRightsTheDiskIsNotOpened) {
  Faults faults;
  // Describe still answers without elevation; only opening for writing is refused.
  faults.notElevated = true;
  DisksOver over(faults);
  ASSERT_TRUE(over.disks.Describe(kDisk));
  const OpenedDisk opened = over.disks.OpenForWriting(kDisk);
  EXPECT_FALSE(opened.device);
  EXPECT_EQ(opened.refusal, OpenRefusal::kNoPermission);
  EXPECT_EQ(opened.message, std::string(kDisk) +
                                ": Windows refused to open it for writing: run it as an "
                                "administrator");
  EXPECT_EQ(over.windows.OpenHandles(), 0u);
}

}  // namespace
}  // namespace zentrova::platform::windows
