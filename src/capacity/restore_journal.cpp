/*
 * Encodes journal records and parses a journal back. Record frames a type and payload with their
 * length and an FNV-1a check, and EncodeHeader and EncodeOriginal build the two payloads.
 * ParseJournal walks the records, requiring the first to be a valid header and collecting
 * originals until the text ends or a record fails. SameDisk then compares a parsed header's disk
 * with the opened one.
 */
#include "capacity/restore_journal.h"

#include <charconv>

namespace zentrova::capacity {

namespace {

constexpr std::uint8_t kHeaderRecord = 1;
constexpr std::uint8_t kOriginalRecord = 2;
constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kTypeBytes = 1;
constexpr std::size_t kCheckBytes = 8;
constexpr std::size_t kOffsetBytes = 8;

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

void PutLe(std::string& out, std::uint64_t v, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint64_t Le(std::string_view in, std::size_t at, std::size_t bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    v |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return v;
}

// The length counts only the payload, while the check covers type and payload, so a 3-byte payload
// makes a 16-byte record (4 + 1 + 3 + 8).
std::string Record(std::uint8_t type, std::string_view payload) {
  std::string body(1, static_cast<char>(type));
  body.append(payload);
  std::string out;
  PutLe(out, payload.size(), kLengthBytes);
  out += body;
  PutLe(out, Fnv1a(body), kCheckBytes);
  return out;
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Rejects empty text, signs, overflow and trailing characters, so "12a" gives nothing.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<JournalHeader> DecodeHeader(std::string_view payload) {
  std::vector<std::string_view> lines;
  while (!payload.empty()) {
    const std::size_t end = payload.find('\n');
    // Every line, the last one included, must end in a newline; text after the last newline
    // rejects the header.
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(payload.substr(0, end));
    payload.remove_prefix(end + 1);
  }
  if (lines.size() != 6) return std::nullopt;
  JournalHeader h;
  h.disk.path = lines[0];
  h.disk.model = lines[1];
  h.disk.serial = lines[2];
  const auto size = Number(lines[3]);
  const auto block = Number(lines[4]);
  const auto key = Number(lines[5]);
  // A zero block size, or one too large for the 32-bit blockBytes, rejects the header.
  if (!size || !block || !key || *block == 0 || *block > 0xFFFFFFFFu) return std::nullopt;
  h.disk.sizeBytes = *size;
  h.blockBytes = static_cast<std::uint32_t>(*block);
  h.key = *key;
  return h;
}

}  // namespace

std::string EncodeHeader(const JournalHeader& h) {
  const std::string payload = h.disk.path + "\n" + h.disk.model + "\n" + h.disk.serial + "\n" +
                              std::to_string(h.disk.sizeBytes) + "\n" +
                              std::to_string(h.blockBytes) + "\n" + std::to_string(h.key) + "\n";
  return Record(kHeaderRecord, payload);
}

std::string EncodeOriginal(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::string payload;
  PutLe(payload, offset, kOffsetBytes);
  payload.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return Record(kOriginalRecord, payload);
}

ParsedJournal ParseJournal(std::string_view text) {
  ParsedJournal out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Fewer than 13 remaining bytes cannot hold even an empty record; this check also keeps the
    // subtraction below from wrapping.
    if (text.size() - at < kLengthBytes + kTypeBytes + kCheckBytes) break;
    const std::uint64_t length = Le(text, at, kLengthBytes);
    if (text.size() - at - kLengthBytes - kTypeBytes - kCheckBytes < length) break;
    const std::string_view body = text.substr(at + kLengthBytes, kTypeBytes + length);
    // A failed check ends the journal like a short record, and nothing after it is parsed.
    if (Le(text, at + kLengthBytes + body.size(), kCheckBytes) != Fnv1a(body)) break;
    const auto type = static_cast<std::uint8_t>(body[0]);
    const std::string_view payload = body.substr(kTypeBytes);
    at += kLengthBytes + body.size() + kCheckBytes;
    if (!out.header) {
      // A first record that is not a decodable header discards the whole parse, leaving no header
      // and cutShort false.
      if (type != kHeaderRecord || !(out.header = DecodeHeader(payload))) return {};
      continue;
    }
    // An unknown type, or a payload too short to hold its offset, ends the journal there.
    if (type != kOriginalRecord || payload.size() < kOffsetBytes) break;
    SavedBlocks saved;
    saved.offset = Le(payload, 0, kOffsetBytes);
    saved.bytes.assign(payload.begin() + kOffsetBytes, payload.end());
    out.originals.push_back(std::move(saved));
  }
  // True whenever parsing stopped before the end, whether at a short, failed or unexpected record.
  out.cutShort = at < text.size();
  return out;
}

bool SameDisk(const platform::DiskIdentity& a, const platform::DiskIdentity& b) {
  return a.model == b.model && a.serial == b.serial && a.sizeBytes == b.sizeBytes;
}

}  // namespace zentrova::capacity
