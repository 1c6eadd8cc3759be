#pragma once
// Typed, validating access to the values of a machine file. Every fault
// throws MachineError with one message: the file, the JSON path of the
// value and what is wrong with it.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::platform::sim {

// Machine files keep their key order (blocks are placed in file order).
using Json = nlohmann::ordered_json;

// The largest machine file read, in bytes: far above any machine a person
// writes or a capture records (the demo machine is about 50 KB), and small
// enough that the parsed document stays within a few hundred megabytes.
inline constexpr std::size_t kMaxMachineFileBytes = 16u << 20;
// The deepest nesting of arrays and objects: a machine file needs fewer
// than ten levels; a deeper one is refused before anything walks it.
inline constexpr int kMaxMachineNesting = 64;

// JSON paths as the messages show them: $.devices.flash1.scsi[0].cdb
std::string PathKey(const std::string& path, std::string_view key);
std::string PathIndex(const std::string& path, std::size_t index);

class JsonReader {
 public:
  explicit JsonReader(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const;
  // The file is over kMaxMachineFileBytes.
  [[noreturn]] void FailTooLarge() const;

  // Parses the whole text; a syntax error names the line, column and byte.
  // A text over kMaxMachineFileBytes or nested deeper than
  // kMaxMachineNesting is refused with one line that says so.
  Json Parse(const std::string& text) const;

  // Checks that `value` is an object whose keys are all in `allowed`.
  void Object(const Json& value, const std::string& path,
              std::initializer_list<std::string_view> allowed) const;
  // Checks that `value` is an object (any keys).
  void AnyObject(const Json& value, const std::string& path) const;
  void Array(const Json& value, const std::string& path) const;

  // A JSON number or "0x..." string within [0, max].
  std::uint64_t Number(const Json& value, const std::string& path,
                       std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) const;
  std::uint8_t U8(const Json& value, const std::string& path) const;
  std::uint16_t U16(const Json& value, const std::string& path) const;
  std::uint32_t U32(const Json& value, const std::string& path) const;
  std::int64_t I64(const Json& value, const std::string& path) const;

  bool Bool(const Json& value, const std::string& path) const;
  // A key whose only meaningful value is true (answers like "ok": true).
  void True(const Json& value, const std::string& path) const;

  // A JSON string as the system's 8-bit text (characters up to U+00FF).
  std::string Text(const Json& value, const std::string& path) const;
  // A JSON string kept as UTF-8.
  std::string Utf8(const Json& value, const std::string& path) const;
  // A hex byte string.
  std::vector<std::uint8_t> Bytes(const Json& value, const std::string& path) const;
  // An object key that is an offset or index (decimal or "0x...").
  std::uint64_t IndexKey(const std::string& key, const std::string& path, std::uint64_t max) const;

  // Value of an optional member, or nullptr when absent or null.
  static const Json* Member(const Json& object, std::string_view key);

 private:
  std::string file_;
};

}  // namespace zentrova::platform::sim
