/*
 * Turns a block description from a machine file into bytes. A hex string is taken as is. An object
 * is first gathered into placements from its byte, text, word and ATA-string sections, each tagged
 * with its path for errors. The block size is then fixed from the placements or an explicit size.
 * Finally a buffer of the fill byte is made and the placements are copied onto it.
 */
#include "platform/sim/block.h"

#include <algorithm>

namespace zentrova::platform::sim {
namespace {

// One placement of bytes at an offset, collected before the size is known.
struct Piece {
  // Byte offset in the finished block where the bytes start.
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  // Path of the entry, so a size error can point at the entry that overruns.
  std::string path;
};

// Word indices are bounded at half the byte limit, since a word index is doubled into a byte
// offset.
constexpr std::uint64_t kMaxWordIndex = kMaxBlockSize / 2;

// "first-last" word range of an ataString entry.
std::pair<std::uint64_t, std::uint64_t> WordRange(const JsonReader& reader, const std::string& key,
                                                  const std::string& path) {
  // The key splits at its first dash, so "27-46" gives 27 and 46; "5-5" is one word, and "46-27"
  // is rejected.
  const auto dash = key.find('-');
  if (dash == std::string::npos) {
    reader.Fail(path, "bad word range \"" + key + "\" (expected \"first-last\", like \"27-46\")");
  }
  const std::uint64_t first = reader.IndexKey(key.substr(0, dash), path, kMaxWordIndex);
  const std::uint64_t last = reader.IndexKey(key.substr(dash + 1), path, kMaxWordIndex);
  if (last < first) reader.Fail(path, "word range \"" + key + "\" ends before it starts");
  return {first, last};
}

}  // namespace

std::vector<std::uint8_t> ReadBlock(const JsonReader& reader, const Json& value,
                                    const std::string& path) {
  if (value.is_string()) {
    auto bytes = reader.Bytes(value, path);
    if (bytes.size() > kMaxBlockSize) reader.Fail(path, "block is larger than 16 MiB");
    return bytes;
  }
  if (!value.is_object()) {
    reader.Fail(path, "expected a block (a hex string or an object), found " + value.dump());
  }
  // Only these six sections may appear in a block object.
  reader.Object(value, path, {"size", "fill", "at", "ascii", "words", "ataString"});

  std::uint8_t fill = 0;
  if (const Json* f = JsonReader::Member(value, "fill")) {
    const std::string fillPath = PathKey(path, "fill");
    // A fill string without a "0x" prefix is read as hex bytes and must be exactly one byte; a
    // number or a "0x" string goes through U8.
    if (f->is_string() && f->get<std::string>().rfind("0x", 0) != 0) {
      const auto bytes = reader.Bytes(*f, fillPath);
      if (bytes.size() != 1) reader.Fail(fillPath, "fill must be one byte");
      fill = bytes[0];
    } else {
      fill = reader.U8(*f, fillPath);
    }
  }

  std::vector<Piece> pieces;
  // Entries are placed in the order the file gives them; a later entry
  // overwrites an earlier one where they overlap.
  for (const auto& [section, entries] : value.items()) {
    const std::string sectionPath = PathKey(path, section);
    // Size and fill were read separately; every other section must be an object of entries.
    if (section == "size" || section == "fill") continue;
    reader.AnyObject(entries, sectionPath);
    for (const auto& [key, entry] : entries.items()) {
      const std::string entryPath = PathKey(sectionPath, key);
      Piece piece;
      piece.path = entryPath;
      if (section == "at") {
        piece.offset = reader.IndexKey(key, entryPath, kMaxBlockSize);
        piece.bytes = reader.Bytes(entry, entryPath);
      } else if (section == "ascii") {
        piece.offset = reader.IndexKey(key, entryPath, kMaxBlockSize);
        const std::string text = reader.Text(entry, entryPath);
        piece.bytes.assign(text.begin(), text.end());
      } else if (section == "words") {
        const std::uint64_t index = reader.IndexKey(key, entryPath, kMaxWordIndex);
        const std::uint16_t word = reader.U16(entry, entryPath);
        piece.offset = index * 2;
        // Words are placed low byte first: 0x1234 at index 3 puts 34h at byte 6 and 12h at byte 7.
        piece.bytes = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
      } else {  // ataString
        const auto [first, last] = WordRange(reader, key, entryPath);
        const std::string text = reader.Text(entry, entryPath);
        // "27-46" spans 20 words, so 40 bytes starting at byte 54.
        const std::size_t length = static_cast<std::size_t>(last - first + 1) * 2;
        if (text.size() > length) {
          reader.Fail(entryPath, "text of " + std::to_string(text.size()) +
                                     " characters does not fit in " + std::to_string(length));
        }
        std::string padded = text;
        // Short text is padded with spaces to fill the whole range.
        padded.resize(length, ' ');
        piece.offset = first * 2;
        piece.bytes.resize(length);
        // Two characters a word, the first in the high byte.
        for (std::size_t i = 0; i < length; i += 2) {
          // "WDC " becomes the bytes 'D', 'W', ' ', 'C'.
          piece.bytes[i] = static_cast<std::uint8_t>(padded[i + 1]);
          piece.bytes[i + 1] = static_cast<std::uint8_t>(padded[i]);
        }
      }
      pieces.push_back(std::move(piece));
    }
  }

  std::uint64_t size = 0;
  // With no explicit size, the block ends where the furthest entry ends; with no entries it is
  // empty.
  for (const Piece& p : pieces) size = std::max<std::uint64_t>(size, p.offset + p.bytes.size());
  if (const Json* s = JsonReader::Member(value, "size")) {
    const std::string sizePath = PathKey(path, "size");
    // An explicit size must cover every entry; a larger size leaves the rest as fill.
    const std::uint64_t given = reader.Number(*s, sizePath, kMaxBlockSize);
    for (const Piece& p : pieces) {
      if (p.offset + p.bytes.size() > given) {
        reader.Fail(p.path, "entry ends at byte " + std::to_string(p.offset + p.bytes.size()) +
                                ", past the block's size " + std::to_string(given));
      }
    }
    size = given;
  }
  // Entries near the limit can end past it even though each offset passed its own bound.
  if (size > kMaxBlockSize) reader.Fail(path, "block is larger than 16 MiB");

  // Copying in collection order makes a later entry overwrite an earlier one.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size), fill);
  for (const Piece& p : pieces) {
    std::copy(p.bytes.begin(), p.bytes.end(),
              block.begin() + static_cast<std::ptrdiff_t>(p.offset));
  }
  return block;
}

}  // namespace zentrova::platform::sim
