/*
 * Decodes a READ ID text into flash figures using the conventions loaded from the data file,
 * applying a rule only when the ID's maker lists it. The text is first parsed into four bytes:
 * byte 1 picks the maker and byte 2 the device code, whose small-page or large-page entry gives
 * the chip enable density. For large-page parts, bytes 3 and 4 add dies, cell type, page and block
 * size. Each rule applied is appended to rulesUsed, and the text helpers format densities and
 * sizes for display.
 */
#include "service/flash_facts.h"

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::service {

namespace {

// Byte 3 (index 2): bits 1-0 dies per chip enable, bits 3-2 cell levels.
constexpr std::uint8_t kDieBits = 0x03;
constexpr int kCellShift = 2;
// Byte 4 (index 3): bits 1-0 page size, bits 5-4 block size.
constexpr std::uint8_t kPageBits = 0x03;
constexpr int kBlockShift = 4;
constexpr std::uint8_t kTwoBits = 0x03;
constexpr std::string_view kSlc = "SLC";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = platform::AsciiUpper(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

bool Follows(const FlashMaker& maker, std::string_view rule) {
  return maker.rules.contains(std::string(rule));
}

void DecodeLargePage(const ReadIdConventions& c, const FlashMaker& maker,
                     const std::array<std::uint8_t, 4>& id, FlashFacts& facts) {
  if (!Follows(maker, kThirdByteRule)) return;
  // For "98DE9532", byte 3 is 0x95: bits 1-0 give index 1 and bits 3-2 give index 1, and both
  // indexes are looked up in the data file's tables.
  facts.diesPerChipEnable = c.diesPerChipEnable[id[2] & kDieBits];
  facts.cellType = c.cellTypes[(id[2] >> kCellShift) & kTwoBits];
  facts.rulesUsed.emplace_back(kThirdByteRule);
  // Byte 4 is decoded only for parts whose cell type text is exactly "SLC".
  if (facts.cellType != kSlc || !Follows(maker, kFourthByteSlcRule)) return;
  facts.pageBytes = c.pageBytes[id[3] & kPageBits];
  facts.blockBytes = c.blockKib[(id[3] >> kBlockShift) & kTwoBits] * 1024U;
  facts.rulesUsed.emplace_back(kFourthByteSlcRule);
}

}  // namespace

std::optional<std::array<std::uint8_t, 4>> ReadIdBytes(std::string_view flashId) {
  // Every character must be hex, though only the first eight are used: "98DE9532FF" parses, while
  // "98DE95" and "98DE953G" do not.
  if (flashId.size() < 8) return std::nullopt;
  for (char c : flashId) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] =
        static_cast<std::uint8_t>(HexDigit(flashId[2 * i]) * 16 + HexDigit(flashId[2 * i + 1]));
  }
  return bytes;
}

FlashFacts DecodeFlashFacts(const ReadIdConventions& c, std::string_view flashId) {
  FlashFacts facts;
  const auto id = ReadIdBytes(flashId);
  if (!id) return facts;
  const auto maker = c.makers.find((*id)[0]);
  if (maker == c.makers.end()) return facts;
  // makerName is set before any rule check, so an ID whose device code is unlisted still reports
  // its maker.
  facts.makerName = maker->second.name;
  if (!Follows(maker->second, kDeviceCodeRule)) return facts;

  // Small-page codes are tried first and return before the third-byte rule is considered.
  if (const auto small = c.smallPage.find((*id)[1]); small != c.smallPage.end()) {
    // Small-page parts answer no extended ID: their bytes 3 and 4 mean nothing.
    facts.chipEnableMib = small->second.mib;
    facts.cellType = kSlc;
    facts.pageBytes = c.smallPageBytes;
    facts.blockBytes = small->second.blockKib * 1024U;
    facts.rulesUsed.emplace_back(kDeviceCodeRule);
    return facts;
  }
  const auto large = c.largePageMib.find((*id)[1]);
  if (large == c.largePageMib.end()) return facts;
  facts.chipEnableMib = large->second;
  facts.rulesUsed.emplace_back(kDeviceCodeRule);
  DecodeLargePage(c, maker->second, *id, facts);
  return facts;
}

std::string DensityText(std::uint64_t mib) {
  // 8192 MiB is 65536 Mbit, a multiple of 1024, so the result is "64 Gbit (8 GiB)"; 64 MiB gives
  // 512 Mbit and stays in Mbit.
  const std::uint64_t mbit = mib * 8;
  const std::string bits =
      mbit % 1024 == 0 ? core::Format("%llu Gbit", static_cast<unsigned long long>(mbit / 1024))
                       : core::Format("%llu Mbit", static_cast<unsigned long long>(mbit));
  return bits + " (" + SizeText(mib * 1024 * 1024) + ")";
}

std::string SizeText(std::uint64_t bytes) {
  constexpr std::array<std::string_view, 4> kUnits = {"B", "KiB", "MiB", "GiB"};
  std::size_t unit = 0;
  // Divides only while the value is an exact multiple, so 1536 bytes stays "1536 B"; 0 gives "0
  // B", and GiB is the largest unit.
  while (unit + 1 < kUnits.size() && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return core::Format("%llu ", static_cast<unsigned long long>(bytes)) + std::string(kUnits[unit]);
}

}  // namespace zentrova::service
