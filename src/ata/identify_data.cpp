/*
 * Decodes the IDENTIFY DEVICE block. Word builds little-endian words, and ByteAt reads missing
 * bytes as zero, so a short buffer never reads out of range. IsIdentifyAnswer checks the size, the
 * device kind, the checksum and the text fields before the block is trusted as an answer. The
 * other functions turn feature bits, the SATA generation and byte-swapped ATA strings into text.
 */
#include "ata/identify_data.h"

#include <utility>

#include "core/text.h"

namespace zentrova::ata {

namespace {

bool Bit(Bytes identify, std::size_t word, int bit) { return (Word(identify, word) >> bit) & 1; }

// Bytes past the buffer's end read as zero.
std::uint8_t ByteAt(Bytes b, std::size_t at) { return at < b.size() ? b[at] : 0; }

// Whether the characters of words first..last are all printable ASCII or
// zero, and whether they are all blanks or zero.
struct TextCheck {
  bool printable = true;
  bool blank = true;
};
TextCheck CheckText(Bytes identify, std::size_t first, std::size_t last) {
  TextCheck check;
  // Covers both bytes of every word from first to last inclusive.
  for (std::size_t at = 2 * first; at < 2 * (last + 1); ++at) {
    const std::uint8_t c = ByteAt(identify, at);
    // Zero bytes count as padding, allowed in both checks.
    if (c != 0 && (c < 0x20 || c > 0x7E)) check.printable = false;
    if (c != 0 && c != ' ') check.blank = false;
  }
  return check;
}

bool ChecksumHolds(Bytes identify) {
  // The checksum is tested only when the integrity word's low byte carries the signature; without
  // it the block passes.
  if ((Word(identify, identify::kIntegrity) & 0xFF) != identify::kIntegritySignature) return true;
  std::uint8_t sum = 0;
  // The 8-bit sum wraps modulo 256, and all 512 bytes, checksum included, must add to zero.
  for (std::size_t i = 0; i < identify::kAnswerBytes; ++i) sum += ByteAt(identify, i);
  return sum == 0;
}

}  // namespace

bool IsIdentifyAnswer(Bytes identify) {
  namespace id = identify;
  if (identify.size() < id::kAnswerBytes) return false;
  if (Word(identify, id::kGeneralConfiguration) & id::kNotAtaDevice) return false;
  if (!ChecksumHolds(identify)) return false;
  const TextCheck model = CheckText(identify, id::kModelFirst, id::kModelLast);
  // The model must hold something other than blanks. The serial number and firmware may be blank,
  // but must be printable.
  return model.printable && !model.blank &&
         CheckText(identify, id::kSerialFirst, id::kSerialLast).printable &&
         CheckText(identify, id::kFirmwareFirst, id::kFirmwareLast).printable;
}

std::uint16_t Word(Bytes identify, std::size_t word) {
  return static_cast<std::uint16_t>(ByteAt(identify, 2 * word) |
                                    (ByteAt(identify, 2 * word + 1) << 8));
}

std::string WordText(Bytes identify, std::size_t word) {
  // The high byte comes first, so a word with value 1 gives "0001".
  return core::Format("%02X%02X", ByteAt(identify, 2 * word + 1), ByteAt(identify, 2 * word));
}

std::string FeaturesText(Bytes identify) {
  namespace id = identify;
  // The names come out in this fixed order, whatever order the bits are in.
  const std::pair<bool, const char*> features[] = {
      {Bit(identify, id::kCommandSets1, 0), "S.M.A.R.T"},
      {Bit(identify, id::kCommandSets2, 10), "48bit LBA"},
      {Bit(identify, id::kCommandSets2, 3), "APM"},
      {Bit(identify, id::kCommandSets2, 9), "AAM"},
      {Bit(identify, id::kDataSetManagement, 0), "TRIM"},
      {Bit(identify, id::kSataCapabilities, 8), "NCQ"},
  };
  std::string text;
  for (const auto& [supported, name] : features) {
    if (!supported) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

std::string SataDigit(Bytes identify) {
  // The highest generation bit wins: with bits 1 and 2 set the digit is "2".
  if (Bit(identify, identify::kSataCapabilities, 3)) return "3";
  if (Bit(identify, identify::kSataCapabilities, 2)) return "2";
  if (Bit(identify, identify::kSataCapabilities, 1)) return "1";
  return {};
}

std::string SataGenerationText(const std::string& digit) {
  if (digit == "3") return "SATA 3";
  if (digit == "2") return "SATA 2";
  if (digit == "1") return kSata1Text;
  return {};
}

void AppendAtaString(std::string& text, Bytes identify, std::size_t first, std::size_t last) {
  for (std::size_t w = first; w <= last; ++w) {
    // ATA strings keep the high byte first in each word, so bytes "AS" in memory read "SA".
    const char high = static_cast<char>(ByteAt(identify, 2 * w + 1));
    const char low = static_cast<char>(ByteAt(identify, 2 * w));
    // A word whose high byte is zero is skipped whole, including its low byte. A zero low byte
    // alone is dropped.
    if (high == 0) continue;
    text.push_back(high);
    if (low != 0) text.push_back(low);
  }
}

}  // namespace zentrova::ata
