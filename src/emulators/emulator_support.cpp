/*
 * Params reads an emulator's JSON parameters and records each key a reader asks for; Finish then
 * throws for any key no reader asked, so a factory builds its emulator from a Params before
 * calling Finish. IsCdb and Starts recognise SCSI requests by their command bytes, Data and Ok
 * build answers, and Put, PutText and StandardInquiry lay bytes and texts into response blocks.
 */
#include "emulators/emulator_support.h"

#include <algorithm>
#include <stdexcept>

#include "platform/sim/hex.h"
#include "platform/sim/machine_text.h"

namespace zentrova::emulators {

using platform::sim::ParseHexBytes;
using platform::sim::ParseHexNumber;

Params::Params(const nlohmann::ordered_json& json) : json_(json) {}

void Params::Fail(std::string_view key, const std::string& what) {
  throw std::invalid_argument("\"" + std::string(key) + "\": " + what);
}

// The key counts as read before any check, even when params is not an object or the key is absent;
// a JSON null is treated like an absent key, so the default is used.
const nlohmann::ordered_json* Params::Find(std::string_view key) {
  read_.emplace(key);
  if (!json_.is_object()) return nullptr;
  const auto it = json_.find(std::string(key));
  return it == json_.end() || it->is_null() ? nullptr : &*it;
}

// The default is parsed and size-checked like a given value, so a default of the wrong length
// throws too; a non-string value leaves bytes empty and fails.
Bytes Params::Hex(std::string_view key, std::string_view fallback, std::size_t size) {
  const auto* value = Find(key);
  std::optional<Bytes> bytes;
  if (!value) {
    bytes = ParseHexBytes(fallback);
  } else if (value->is_string()) {
    bytes = ParseHexBytes(value->get<std::string>());
  }
  if (!bytes) Fail(key, "expected a string of hex byte pairs");
  if (size != 0 && bytes->size() != size) {
    Fail(key, "expected " + std::to_string(size) + " bytes, got " + std::to_string(bytes->size()));
  }
  return *bytes;
}

std::string Params::Text(std::string_view key, std::string_view fallback, std::size_t maxLength) {
  const auto* value = Find(key);
  std::string text(fallback);
  if (value) {
    if (!value->is_string()) Fail(key, "expected a text");
    // JSON strings are UTF-8; the device's texts are 8-bit characters.
    const auto latin1 = platform::sim::Utf8ToLatin1(value->get<std::string>());
    if (!latin1) Fail(key, "characters beyond U+00FF cannot be sent by a device");
    text = *latin1;
  }
  // The limit applies to the default as well and counts characters after the Latin-1 conversion:
  // "café" is 5 UTF-8 bytes but 4 characters.
  if (text.size() > maxLength) Fail(key, "at most " + std::to_string(maxLength) + " characters");
  return text;
}

std::string Params::TextOfLength(std::string_view key, std::string_view fallback,
                                 std::size_t length) {
  std::string text = Text(key, fallback, length);
  if (text.size() != length) Fail(key, "exactly " + std::to_string(length) + " characters");
  return text;
}

std::uint32_t Params::Number(std::string_view key, std::uint32_t fallback, std::uint32_t max) {
  const auto* value = Find(key);
  if (!value) return fallback;
  std::optional<std::uint64_t> n;
  // Negative and fractional JSON numbers are neither unsigned nor strings, so they fail; a value
  // within max always fits the uint32 cast.
  if (value->is_number_unsigned()) n = value->get<std::uint64_t>();
  if (value->is_string()) n = ParseHexNumber(value->get<std::string>());
  if (!n) Fail(key, "expected a number or a \"0x...\" text");
  if (*n > max) Fail(key, "at most " + std::to_string(max));
  return static_cast<std::uint32_t>(*n);
}

std::string Params::Choice(std::string_view key, std::string_view fallback,
                           std::initializer_list<std::string_view> words) {
  const auto* value = Find(key);
  if (!value) return std::string(fallback);
  std::string list;
  // For the words nothing and health-log the message list reads "nothing", "health-log".
  for (std::string_view w : words) list += (list.empty() ? "\"" : ", \"") + std::string(w) + "\"";
  if (!value->is_string()) Fail(key, "expected one of " + list);
  const std::string word = value->get<std::string>();
  if (std::find(words.begin(), words.end(), word) == words.end()) {
    Fail(key, "\"" + word + "\" is not one of " + list);
  }
  return word;
}

std::vector<Bytes> Params::FlashIds(std::string_view key,
                                    std::initializer_list<std::string_view> fallback,
                                    std::size_t maxChips) {
  const auto* value = Find(key);
  std::vector<Bytes> ids;
  if (!value) {
    // Defaults are parsed without a validity or length check, so each must be a well-formed hex
    // string; a given empty array is accepted and yields no chip positions.
    for (std::string_view id : fallback) ids.push_back(*ParseHexBytes(id));
    return ids;
  }
  if (!value->is_array()) Fail(key, "expected an array of 4-byte flash IDs");
  if (value->size() > maxChips)
    Fail(key, "at most " + std::to_string(maxChips) + " chip positions");
  for (const auto& id : *value) {
    std::optional<Bytes> bytes;
    if (id.is_string()) bytes = ParseHexBytes(id.get<std::string>());
    if (!bytes || bytes->size() != 4) Fail(key, "every flash ID is 4 hex bytes");
    ids.push_back(*bytes);
  }
  return ids;
}

void Params::Finish() const {
  // Params that are not an object pass; a key is accepted when any reader asked for it, whatever
  // its value.
  if (!json_.is_object()) return;
  for (const auto& [key, value] : json_.items()) {
    if (!read_.contains(key)) Fail(key, "unknown parameter");
  }
}

bool IsCdb(const Request& request, std::initializer_list<std::uint8_t> cdb) {
  return IsCdb(request, std::span<const std::uint8_t>(cdb.begin(), cdb.size()));
}

bool IsCdb(const Request& request, std::span<const std::uint8_t> cdb) {
  // The two-range std::equal also needs equal lengths, so a CDB with one extra trailing byte does
  // not match.
  return request.kind == CommandKind::kScsi &&
         std::equal(request.command.begin(), request.command.end(), cdb.begin(), cdb.end());
}

bool Starts(const Request& request, std::size_t cdbLength, Direction direction,
            std::initializer_list<std::uint8_t> head) {
  // Checking head.size() against cdbLength keeps std::equal within the command bytes, whose count
  // is already known to be cdbLength.
  return request.kind == CommandKind::kScsi && request.command.size() == cdbLength &&
         request.direction == direction && head.size() <= cdbLength &&
         std::equal(head.begin(), head.end(), request.command.begin());
}

Answer Data(Bytes bytes) { return {.kind = Answer::Kind::kData, .data = std::move(bytes)}; }

Answer Ok() { return {.kind = Answer::Kind::kOk}; }

void Put(Bytes& block, std::size_t offset, std::span<const std::uint8_t> bytes) {
  // Growth fills with zeros, so Put at block.size() appends: a 2-byte marker followed by two
  // 4-byte IDs becomes 10 bytes.
  if (block.size() < offset + bytes.size()) block.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<long>(offset));
}

void PutText(Bytes& block, std::size_t offset, std::string_view text) {
  Put(block, offset, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Bytes StandardInquiry(std::string_view vendor, std::string_view product,
                      std::string_view revision) {
  constexpr std::size_t kSize = 36;
  // Starting with blanks pads each text field; byte 4 is the additional length, 36 - 5 = 31, and
  // texts longer than their field are cut.
  Bytes inquiry(kSize, ' ');
  inquiry[0] = 0x00;  // direct-access device
  inquiry[1] = 0x80;  // removable medium
  inquiry[2] = 0x02;  // version
  inquiry[3] = 0x02;  // response data format
  inquiry[4] = kSize - 5;
  inquiry[5] = inquiry[6] = inquiry[7] = 0x00;
  PutText(inquiry, 8, vendor.substr(0, 8));
  PutText(inquiry, 16, product.substr(0, 16));
  PutText(inquiry, 32, revision.substr(0, 4));
  return inquiry;
}

Bytes BigEndian16(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Only the low 16 bits are used: 0x1E3D gives 3D 1E here and 1E 3D in BigEndian16.
Bytes LittleEndian16(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

}  // namespace zentrova::emulators
