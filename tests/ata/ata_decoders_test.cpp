/*
 * Checks the decoders that turn raw 512-byte ATA IDENTIFY and SMART sectors, and disk geometry and
 * partition records, into the text and numbers the program shows. Each test starts from a zeroed
 * sector, so every field it does not set reads as zero. SetWord writes only the 16-bit words under
 * test, low byte first. The cases cover feature lists, the SATA generation, capacity from sector
 * counts and sector size, ATA string byte order, SMART readings, controller detection, partition
 * alignment, and capacity from geometry.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ata/identify_capacity.h"
#include "ata/identify_data.h"
#include "ata/partition.h"
#include "ata/smart_data.h"

namespace zentrova::ata {
namespace {

using Sector = std::array<std::uint8_t, 512>;

// Little-endian: word 60 set to 0x3000 becomes byte 120 = 0x00 and byte 121 = 0x30.
void SetWord(Sector& s, std::size_t word, std::uint16_t value) {
  s[2 * word] = static_cast<std::uint8_t>(value);
  s[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Features come out in a fixed order whatever their bit positions, and with word 76 zero,
// SataDigit is empty. After word 76 becomes 0x010E and kCommandSets2 keeps only bit 9, 48bit LBA
// and APM drop out, AAM appears, and NCQ follows TRIM.
TEST(IdentifyData, FeaturesInTheirOrderAndTheSataGeneration) {
  Sector s{};
  SetWord(s, identify::kCommandSets1, 0x0001);
  SetWord(s, identify::kCommandSets2, (1 << 10) | (1 << 3));
  SetWord(s, identify::kDataSetManagement, 0x0001);
  EXPECT_EQ(FeaturesText(s), "S.M.A.R.T, 48bit LBA, APM, TRIM");
  EXPECT_EQ(SataDigit(s), "");

  SetWord(s, identify::kSataCapabilities, 0x010E);
  SetWord(s, identify::kCommandSets2, 1 << 9);
  EXPECT_EQ(FeaturesText(s), "S.M.A.R.T, AAM, TRIM, NCQ");
  EXPECT_EQ(SataDigit(s), "3");

  // Each word 76 value goes through SataDigit and then SataGenerationText; 0x0100 yields no label
  // at all.
  const std::pair<std::uint16_t, std::string> generations[] = {
      {0x0004 | 0x0002, "SATA 2"}, {0x0002, std::string("SATA \xA2\xF1", 7)}, {0x0100, ""}};
  for (const auto& [word76, text] : generations) {
    SetWord(s, identify::kSataCapabilities, word76);
    EXPECT_EQ(SataGenerationText(SataDigit(s)), text) << word76;
  }
  EXPECT_EQ(FeaturesText(std::vector<std::uint8_t>{}), "");
}

// The sector count of 48-bit commands counts only when the disk supports
// them, and the logical sector's size only when word 106 is valid and says
// it is long.
TEST(IdentifyData, CapacityFromTheSectorCountsAndTheLogicalSectorSize) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint16_t>> words;
    std::optional<std::uint64_t> bytes;
  };
  // In the 48-bit case, words 100 and 101 give 0x74706DB0 = 1953525168 sectors, used only because
  // word 83 has bit 10 set; without that bit, words 60 and 61 give 0x0FFFFFFF. Word 106 = 0x5000
  // has bit 14 and bit 12 set, so word 117's 0x0800 words mean 4096 bytes. 0x9000 sets bit 15, so
  // 512 stays. Word 102 = 1 adds 2^32 to the count.
  const Case cases[] = {
      {"no sector counted", {}, std::nullopt},
      {"28-bit count", {{60, 0x3000}, {61, 0x0001}}, 0x13000ULL * 512},
      {"48-bit count without 48-bit support",
       {{60, 0xFFFF}, {61, 0x0FFF}, {100, 0x6DB0}, {101, 0x7470}},
       0x0FFFFFFFULL * 512},
      {"48-bit count",
       {{60, 0xFFFF}, {61, 0x0FFF}, {83, 1 << 10}, {100, 0x6DB0}, {101, 0x7470}},
       1953525168ULL * 512},
      {"48-bit support, no 48-bit count", {{60, 0x1000}, {83, 1 << 10}}, 0x1000ULL * 512},
      {"4096-byte logical sectors",
       {{83, 1 << 10}, {100, 0x0100}, {106, 0x5000}, {117, 0x0800}},
       0x100ULL * 4096},
      {"word 106 not valid",
       {{83, 1 << 10}, {100, 0x0100}, {106, 0x9000}, {117, 0x0800}},
       0x100ULL * 512},
      {"the 48-bit count's high words",
       {{83, 1 << 10}, {100, 0x0001}, {102, 0x0001}, {103, 0x0000}},
       ((1ULL << 32) + 1) * 512},
  };
  for (const Case& c : cases) {
    Sector s{};
    for (const auto& [word, value] : c.words) SetWord(s, word, value);
    EXPECT_EQ(IdentifyCapacityBytes(s), c.bytes) << c.what;
  }
}

TEST(IdentifyData, WordTextIsHighByteFirst) {
  Sector s{};
  SetWord(s, identify::kRotationRate, 0x0001);
  EXPECT_EQ(WordText(s, identify::kRotationRate), "0001");
  SetWord(s, identify::kRotationRate, 0x1C20);
  EXPECT_EQ(WordText(s, identify::kRotationRate), "1C20");
  EXPECT_EQ(WordText(std::vector<std::uint8_t>{}, identify::kRotationRate), "0000");
}

TEST(IdentifyData, AtaStringsPairByPairWithTheZeroByteRules) {
  Sector s{};
  // "MODEL X" over words 27..30 in ATA order, then a word with a zero low
  // byte, then one with a zero high byte.
  SetWord(s, 27, ('M' << 8) | 'O');
  SetWord(s, 28, ('D' << 8) | 'E');
  SetWord(s, 29, ('L' << 8) | ' ');
  SetWord(s, 30, ('X' << 8) | 0);
  SetWord(s, 31, (0 << 8) | 'Y');
  SetWord(s, 32, ('Z' << 8) | ' ');
  std::string text = "pre-";
  // Words 27 up to but not including 33 are read high byte first and appended after "pre-". A zero
  // low byte drops only that byte. A zero high byte drops the whole word, so Y is lost and Z
  // follows X.
  AppendAtaString(text, s, 27, 33);
  EXPECT_EQ(text, "pre-MODEL XZ ");
}

// Readings are little-endian: 0x7D is 125 and 0x23 is 35. Bytes 79 and 80 read as 0x2710 = 10000.
// Four 0xFF bytes, or 0x7FFFFFFF, both cap at 2147483647. With the top byte zero, the value is
// 0xFFFFFF = 16777215.
TEST(SmartData, ReadingsAreLittleEndianAndSaturate) {
  Sector s{};
  s[43] = 0x7D;
  EXPECT_EQ(ReadingText(s, kHealthLayout3[0]), "125 times");
  s[155] = 0x23;
  EXPECT_EQ(TemperatureHex(s), "0023");
  EXPECT_EQ(ReadingText(s, kHealthLayout2[0]), "35");
  for (std::size_t i = 259; i <= 262; ++i) s[i] = 0xFF;
  EXPECT_EQ(ReadingText(s, kHealthLayout3[3]), "2147483647 GB");
  s[259] = 0xFF, s[260] = 0xFF, s[261] = 0xFF, s[262] = 0x7F;
  EXPECT_EQ(ReadingText(s, kHealthLayout3[3]), "2147483647 GB");
  s[262] = 0x00;
  EXPECT_EQ(ReadingText(s, kHealthLayout3[3]), "16777215 GB");
  s[79] = 0x10, s[80] = 0x27;
  EXPECT_EQ(ReadingText(s, kHealthLayout2[2]), "10000 Hours");
}

// An all-zero sector gives no model and no match. Bytes 16 on are read as text that stops at the
// first zero byte, so with byte 16 zero only the fixed prefix remains. IsMarvell wants four
// leading bytes, so a three-byte buffer gives false.
TEST(SmartData, ControllerAnswers) {
  Sector s{};
  EXPECT_FALSE(SandForceModel(s));
  s[16] = 0x32, s[17] = 0x32;
  EXPECT_EQ(SandForceModel(s), "SF-2200");
  s[16] = 0, s[17] = 0, s[19] = 1;
  EXPECT_EQ(SandForceModel(s), "SF-");  // a zero byte ends the text
  EXPECT_FALSE(IsMarvell(s));
  s[0] = 0x56, s[1] = 0x61, s[2] = 0x6E, s[3] = 0x47;
  EXPECT_TRUE(IsMarvell(s));
  EXPECT_FALSE(IsMarvell(std::vector<std::uint8_t>{0x56, 0x61, 0x6E}));
}

// One alignment case: the partition's byte offset, the sector size, and the expected text or none.
struct AlignmentCase {
  std::int64_t startingOffset;
  std::uint32_t bytesPerSector;
  std::optional<std::string> expected;
};

// 2048 × 512 = 1048576 bytes, shown as 1024 KB, and offset 0 is 0 KB. 63 × 512 = 32256 gets no
// text, and neither does 10 × 512 = 5120. With a zero sector size there is no start sector, so
// there is no text.
TEST(Partition, AlignmentOfThePartitionStart) {
  const AlignmentCase cases[] = {
      {2048 * 512, 512, "1024 KB"},
      {63 * 512, 512, std::nullopt},
      {8 * 512, 512, "4 KB"},
      {0, 512, "0 KB"},
      {4 * 512, 512, std::nullopt},   // below sector 8
      {10 * 512, 512, std::nullopt},  // 5 KB
      {8 * 4096, 4096, "32 KB"},
      {2048 * 512, 0, std::nullopt},  // no sector size: no start sector
  };
  for (const AlignmentCase& c : cases) {
    const platform::DiskGeometry geometry{.bytesPerSector = c.bytesPerSector};
    const platform::PartitionInformation partition{.startingOffset = c.startingOffset};
    EXPECT_EQ(AlignmentText(geometry, partition), c.expected) << c.startingOffset;
  }
}

// 973 × 255 × 63 × 512 = 8003197440 bytes, and divided by 1048576 that is 7632.44, kept as 7632.
// An all-zero geometry gives 0.
TEST(Partition, CapacityIsTheGeometryProductInMb) {
  EXPECT_EQ(CapacityMb({.cylinders = 973,
                        .tracksPerCylinder = 255,
                        .sectorsPerTrack = 63,
                        .bytesPerSector = 512}),
            7632);
  EXPECT_EQ(CapacityMb({}), 0);
}

}  // namespace
}  // namespace zentrova::ata
