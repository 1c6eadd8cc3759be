/*
 * Validating accessors for a machine file. Parse turns the text into a Json tree, refusing
 * oversized files and over-deep nesting, and each typed getter checks one value. Every failure
 * throws a MachineError carrying the file name, a path built with PathKey and PathIndex, and a
 * message, so a getter that returns has produced a value of the requested kind. Callers extend the
 * path as they descend, giving paths such as a.b[2].c.
 */
#include "platform/sim/json_reader.h"

#include <algorithm>

#include "platform/sim/hex.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::sim {
namespace {

// Plain keys follow a dot, while any other key (empty, or with blanks or dots) is JSON-quoted
// inside brackets so the path stays unambiguous: "a b" becomes path["a b"].
bool IsPlainKey(std::string_view key) {
  if (key.empty()) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Gives article-prefixed type names for messages, e.g. 1.5 yields "expected a number, found a
// fractional number".
std::string TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_float:
      return "a fractional number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a number";
    default:
      return "an unusable value";
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string PathKey(const std::string& path, std::string_view key) {
  if (IsPlainKey(key)) return path + "." + std::string(key);
  return path + "[" + Json(std::string(key)).dump() + "]";
}

std::string PathIndex(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Always throws, so a failed check stops the whole read at the first error.
void JsonReader::Fail(const std::string& path, const std::string& what) const {
  throw MachineError(file_ + ": " + path + ": " + what);
}

// Shifting right by 20 prints the limit in whole MiB, rounded down.
void JsonReader::FailTooLarge() const {
  throw MachineError(file_ + ": larger than " + std::to_string(kMaxMachineFileBytes >> 20) +
                     " MiB, the most a machine file may have");
}

Json JsonReader::Parse(const std::string& text) const {
  if (text.size() > kMaxMachineFileBytes) FailTooLarge();
  // The parser itself keeps its own stack, but whatever walks, copies or
  // prints the document afterwards recurses: cut deep nesting off here.
  const auto shallow = [this](int depth, Json::parse_event_t event, Json&) {
    // Only opening events are checked, and the callback returns true for every event so no value
    // is filtered; a too-deep document stops at the first container past the limit.
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxMachineNesting) {
      throw MachineError(file_ + ": arrays and objects nested deeper than " +
                         std::to_string(kMaxMachineNesting) + " levels");
    }
    return true;
  };
  try {
    return Json::parse(text, shallow);
  } catch (const Json::parse_error& e) {
    // e.byte is 1-based and points at the character that stopped the parser.
    const std::size_t at = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
    // Turns the byte offset into a 1-based line and column, counting bytes, so a multi-byte UTF-8
    // character advances the column by its byte count.
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string detail = e.what();
    // Keep only the parser's explanation, without its own id and position.
    if (const auto column = detail.find(", column "); column != std::string::npos) {
      if (const auto colon = detail.find(": ", column); colon != std::string::npos) {
        detail = detail.substr(colon + 2);
      }
    } else if (const auto id = detail.find("] "); id != std::string::npos) {
      detail = detail.substr(id + 2);
    }
    throw MachineError(file_ + ": syntax error at line " + std::to_string(line) + ", column " +
                       std::to_string(column) + " (byte " + std::to_string(e.byte) +
                       "): " + detail);
  } catch (const Json::exception& e) {
    // The parser refuses some well-formed texts too (a number out of range).
    std::string detail = e.what();
    if (const auto id = detail.find("] "); id != std::string::npos) detail = detail.substr(id + 2);
    throw MachineError(file_ + ": cannot be read: " + detail);
  }
}

// Accepts any keys, for objects whose keys are chosen by the file, such as registry keys or string
// indices.
void JsonReader::AnyObject(const Json& value, const std::string& path) const {
  if (!value.is_object()) Fail(path, "expected an object, found " + TypeName(value));
}

// Rejects any key not in allowed and lists the known keys in the message; it requires none of them
// to be present.
void JsonReader::Object(const Json& value, const std::string& path,
                        std::initializer_list<std::string_view> allowed) const {
  AnyObject(value, path);
  for (const auto& [key, member] : value.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      std::string known;
      for (std::string_view k : allowed) known += (known.empty() ? "" : ", ") + std::string(k);
      Fail(PathKey(path, key), "unknown key " + Quoted(key) + " (known keys: " + known + ")");
    }
  }
}

void JsonReader::Array(const Json& value, const std::string& path) const {
  if (!value.is_array()) Fail(path, "expected an array, found " + TypeName(value));
}

// Accepts a JSON unsigned number or a "0x..." string, then checks it against max: "0x1F" gives 31,
// and 256 read as U8 fails with "exceeds 255".
std::uint64_t JsonReader::Number(const Json& value, const std::string& path,
                                 std::uint64_t max) const {
  std::uint64_t n = 0;
  if (value.is_number_unsigned()) {
    n = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    Fail(path, "negative number " + value.dump() + " is not allowed");
  } else if (value.is_string()) {
    const auto parsed = ParseHexNumber(value.get<std::string>());
    if (!parsed) {
      Fail(path, "bad number " + value.dump() + " (expected a JSON number or \"0x...\")");
    }
    n = *parsed;
  } else {
    Fail(path, "expected a number, found " + TypeName(value));
  }
  // This bound makes the narrowing casts in U8 through I64 lossless.
  if (n > max) Fail(path, "number " + std::to_string(n) + " exceeds " + std::to_string(max));
  return n;
}

std::uint8_t JsonReader::U8(const Json& value, const std::string& path) const {
  return static_cast<std::uint8_t>(Number(value, path, 0xFF));
}
std::uint16_t JsonReader::U16(const Json& value, const std::string& path) const {
  return static_cast<std::uint16_t>(Number(value, path, 0xFFFF));
}
std::uint32_t JsonReader::U32(const Json& value, const std::string& path) const {
  return static_cast<std::uint32_t>(Number(value, path, 0xFFFFFFFFu));
}
std::int64_t JsonReader::I64(const Json& value, const std::string& path) const {
  // The cap at INT64_MAX keeps the cast from turning large values negative, and negative values
  // cannot be written at all.
  return static_cast<std::int64_t>(
      Number(value, path, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
}

bool JsonReader::Bool(const Json& value, const std::string& path) const {
  if (!value.is_boolean()) Fail(path, "expected true or false, found " + TypeName(value));
  return value.get<bool>();
}

// Accepts only the literal true; false fails just like any non-boolean.
void JsonReader::True(const Json& value, const std::string& path) const {
  if (!value.is_boolean() || !value.get<bool>()) {
    Fail(path, "must be true, found " + value.dump());
  }
}

std::string JsonReader::Utf8(const Json& value, const std::string& path) const {
  if (!value.is_string()) Fail(path, "expected a string, found " + TypeName(value));
  return value.get<std::string>();
}

// Converts to 8-bit text and fails on any code point above U+00FF.
std::string JsonReader::Text(const Json& value, const std::string& path) const {
  const auto text = Utf8ToLatin1(Utf8(value, path));
  if (!text) Fail(path, "text has characters beyond U+00FF, which 8-bit texts cannot hold");
  return *text;
}

std::vector<std::uint8_t> JsonReader::Bytes(const Json& value, const std::string& path) const {
  const std::string text = Utf8(value, path);
  auto bytes = ParseHexBytes(text);
  if (!bytes) {
    Fail(path, "bad hex string " + Quoted(text) + " (expected pairs of hex digits like \"06 05\")");
  }
  return std::move(*bytes);
}

// Parses a decimal or "0x" key and then bounds it by max, so "0x100" fails against 0xFF.
std::uint64_t JsonReader::IndexKey(const std::string& key, const std::string& path,
                                   std::uint64_t max) const {
  const auto n = ParseIndexKey(key);
  if (!n) Fail(path, "bad offset or index " + Quoted(key) + " (expected decimal or \"0x...\")");
  if (*n > max) Fail(path, "offset or index " + key + " exceeds " + std::to_string(max));
  return *n;
}

// A member set to null counts as absent, so a writer can emit null to mean default.
const Json* JsonReader::Member(const Json& object, std::string_view key) {
  const auto it = object.find(std::string(key));
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace zentrova::platform::sim
