// The gadget's disk with a medium, without a guest: the counterfeit disks
// of tests/vm/fakes answer the kernel's capacity, read and write commands
// from their medium, refuse what lies outside it, and the record of the
// blocks the host wrote shows whether each was put back.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "drive_responder.h"

namespace zentrova::vm {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint32_t kBlock = 512;

std::string Fake(const char* name) {
  return std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/fakes/" + name + ".json";
}

std::vector<std::uint8_t> Cdb10(std::uint8_t opcode, std::uint32_t lba, std::uint16_t count) {
  return {opcode,
          0,
          static_cast<std::uint8_t>(lba >> 24),
          static_cast<std::uint8_t>(lba >> 16),
          static_cast<std::uint8_t>(lba >> 8),
          static_cast<std::uint8_t>(lba),
          0,
          static_cast<std::uint8_t>(count >> 8),
          static_cast<std::uint8_t>(count),
          0};
}

std::vector<std::uint8_t> Cdb16(std::uint8_t opcode, std::uint64_t lba, std::uint32_t count) {
  std::vector<std::uint8_t> cdb(16, 0);
  cdb[0] = opcode;
  for (int i = 0; i < 8; ++i) cdb[2 + i] = static_cast<std::uint8_t>(lba >> (8 * (7 - i)));
  for (int i = 0; i < 4; ++i) cdb[10 + i] = static_cast<std::uint8_t>(count >> (8 * (3 - i)));
  return cdb;
}

std::uint64_t Be(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

struct Disk {
  explicit Disk(const char* fake) : gadget(Fake(fake)) {}

  std::vector<std::uint8_t> Read(std::uint32_t lba) {
    const ScsiAnswer a = gadget.Answer(Cdb10(0x28, lba, 1), DataPhase::kIn, kBlock, {});
    EXPECT_TRUE(a.good) << "READ(10) of " << lba;
    return a.data;
  }
  bool Write(std::uint32_t lba, const std::vector<std::uint8_t>& bytes) {
    return gadget.Answer(Cdb10(0x2A, lba, 1), DataPhase::kOut, kBlock, bytes).good;
  }
  std::uint8_t SenseAsc() {
    const std::vector<std::uint8_t> requestSense = {0x03, 0, 0, 0, 18, 0};
    return gadget.Answer(requestSense, DataPhase::kIn, 18, {}).data.at(12);
  }

  DriveResponder gadget;
};

TEST(MediumGadget, EveryFakeClaimsItsSizeInBothForms) {
  const std::vector<std::uint8_t> capacity10 = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> capacity16(16, 0);
  capacity16[0] = 0x9E;
  capacity16[1] = 0x10;
  capacity16[13] = 32;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/fakes")) {
    if (entry.path().extension() != ".json" || entry.path().stem() == "expected") continue;
    SCOPED_TRACE(entry.path().filename().string());
    DriveResponder gadget(entry.path().string());
    ASSERT_NE(gadget.Medium(), nullptr);
    const std::uint64_t blocks = gadget.Medium()->Blocks();
    const ScsiAnswer a10 = gadget.Answer(capacity10, DataPhase::kIn, 8, {});
    ASSERT_EQ(a10.data.size(), 8u);
    EXPECT_EQ(Be(a10.data, 0, 4), blocks - 1);
    EXPECT_EQ(Be(a10.data, 4, 4), kBlock);
    const ScsiAnswer a16 = gadget.Answer(capacity16, DataPhase::kIn, 32, {});
    ASSERT_EQ(a16.data.size(), 32u);
    EXPECT_EQ(Be(a16.data, 0, 8), blocks - 1);
  }
}

// A disk without a medium keeps the small image of zeros.
TEST(MediumGadget, ADiskWithoutAMediumServesTheImage) {
  DriveResponder gadget(std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/machines/phison-flash.json");
  EXPECT_EQ(gadget.Medium(), nullptr);
  const std::vector<std::uint8_t> capacity10 = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const ScsiAnswer a = gadget.Answer(capacity10, DataPhase::kIn, 8, {});
  EXPECT_EQ(Be(a.data, 0, 4), 8191u);
}

// The 3 GiB flash of a disk that claims 16 GiB: a block written 3 GiB
// further on is the same flash block, in the 10- and the 16-byte forms.
TEST(MediumGadget, AWrappingFakeLosesTheFirstBlockToOneFurtherOn) {
  Disk disk("wrap-3g-of-16g");
  const std::uint32_t wrap = static_cast<std::uint32_t>(3 * kGiB / kBlock);
  const std::vector<std::uint8_t> before = disk.Read(5);
  std::vector<std::uint8_t> mine(kBlock, 0xA5);
  ASSERT_TRUE(disk.Write(wrap + 5, mine));
  EXPECT_EQ(disk.Read(5), mine);
  const ScsiAnswer read16 =
      disk.gadget.Answer(Cdb16(0x88, 2 * std::uint64_t{wrap} + 5, 1), DataPhase::kIn, kBlock, {});
  EXPECT_EQ(read16.data, mine);
  EXPECT_GT(read16.mediumTime.count(), 0);

  Restoration r = disk.gadget.Medium()->Compare();
  EXPECT_EQ(r.written, 1u);
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.firstChanged, 5u);
  ASSERT_TRUE(disk.Write(5, before));
  r = disk.gadget.Medium()->Compare();
  EXPECT_EQ(r.written, 2u);
  EXPECT_EQ(r.changed, 0u);
  EXPECT_FALSE(r.firstChanged);
}

// What lies outside the disk, or a data-out phase shorter than its
// blocks, is refused with its sense and writes nothing.
TEST(MediumGadget, RequestsOutsideTheDiskAreRefusedAndChangeNothing) {
  Disk disk("genuine-64m");
  const std::uint32_t blocks = static_cast<std::uint32_t>(64 * 2048);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> cdb;
    DataPhase phase;
    std::size_t payload;
    std::uint8_t asc;
  };
  const Case cases[] = {
      {"read past the end", Cdb10(0x28, blocks - 1, 2), DataPhase::kIn, 0, 0x21},
      {"write past the end", Cdb10(0x2A, blocks, 1), DataPhase::kOut, kBlock, 0x21},
      {"write of 16 past the end", Cdb16(0x8A, ~std::uint64_t{0}, 1), DataPhase::kOut, kBlock,
       0x21},
      {"write with half its data", Cdb10(0x2A, 7, 2), DataPhase::kOut, kBlock, 0x24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> payload(c.payload, 0x5A);
    const ScsiAnswer a = disk.gadget.Answer(c.cdb, c.phase, 2 * kBlock, payload);
    EXPECT_FALSE(a.good);
    EXPECT_EQ(disk.SenseAsc(), c.asc);
  }
  EXPECT_EQ(disk.gadget.Medium()->Compare().written, 0u);
  EXPECT_NE(disk.Read(7), std::vector<std::uint8_t>(kBlock, 0x5A));
}

// A write still in the disk's write cache is a change all the same: the
// check writes the cache out to the flash first, where the 1 GiB wrap puts
// it on block 9.
TEST(MediumGadget, AWriteStillInTheCacheIsAChange) {
  Disk disk("cached-wrap-1g-of-16g");
  const std::uint32_t wrap = static_cast<std::uint32_t>(kGiB / kBlock);
  const std::vector<std::uint8_t> before = disk.Read(wrap + 9);
  ASSERT_TRUE(disk.Write(wrap + 9, std::vector<std::uint8_t>(kBlock, 0x11)));
  EXPECT_EQ(disk.Read(9), before);  // the flash has not seen it yet
  const Restoration r = disk.gadget.Medium()->Compare();
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.firstChanged, 9u);
  EXPECT_EQ(disk.Read(9), std::vector<std::uint8_t>(kBlock, 0x11));
}

}  // namespace
}  // namespace zentrova::vm
