#pragma once
// What the controller emulators share: reading their parameters strictly,
// recognising command bytes and building answers.
//
// An emulator answers the commands of its controller family as a device of
// that family would and declines everything else, so a foreign command
// falls through to the device's rules and then to its default answer
// (check-condition unless the machine says otherwise).

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/responder.h"

namespace zentrova::emulators {

using platform::sim::Answer;
using platform::sim::CommandKind;
using platform::sim::Direction;
using platform::sim::Request;
using platform::sim::Responder;

using Bytes = std::vector<std::uint8_t>;

// A responder's `params`. Each reader takes a key and its default; a value
// of the wrong form, and any key that no reader asked for (checked by
// Finish), throws std::invalid_argument with a message naming the key.
class Params {
 public:
  explicit Params(const nlohmann::ordered_json& json);

  // Hex bytes ("98 DE 95 32"); `size`, when not 0, is the exact length.
  Bytes Hex(std::string_view key, std::string_view fallback, std::size_t size = 0);
  // A text of 8-bit characters (U+0000 to U+00FF); at most `maxLength`.
  std::string Text(std::string_view key, std::string_view fallback, std::size_t maxLength);
  // A text of exactly `length` 8-bit characters.
  std::string TextOfLength(std::string_view key, std::string_view fallback, std::size_t length);
  // A JSON number or a "0x..." string within [0, max].
  std::uint32_t Number(std::string_view key, std::uint32_t fallback, std::uint32_t max);
  // One of the given words.
  std::string Choice(std::string_view key, std::string_view fallback,
                     std::initializer_list<std::string_view> words);
  // The flash IDs per chip position: an array of 4-byte hex IDs, at most
  // `maxChips`.
  std::vector<Bytes> FlashIds(std::string_view key,
                              std::initializer_list<std::string_view> fallback,
                              std::size_t maxChips);

  // Throws when a key was given that no reader asked for.
  void Finish() const;

 private:
  const nlohmann::ordered_json* Find(std::string_view key);
  [[noreturn]] static void Fail(std::string_view key, const std::string& what);

  const nlohmann::ordered_json& json_;
  std::set<std::string, std::less<>> read_;
};

// The request is a SCSI command whose CDB (its CdbLength bytes) is exactly
// `cdb`.
bool IsCdb(const Request& request, std::initializer_list<std::uint8_t> cdb);
bool IsCdb(const Request& request, std::span<const std::uint8_t> cdb);
// The request is a SCSI command with this CDB length, direction and first
// bytes.
bool Starts(const Request& request, std::size_t cdbLength, Direction direction,
            std::initializer_list<std::uint8_t> head);

Answer Data(Bytes bytes);
Answer Ok();

// Copies bytes or characters into a block (the block grows when needed).
void Put(Bytes& block, std::size_t offset, std::span<const std::uint8_t> bytes);
void PutText(Bytes& block, std::size_t offset, std::string_view text);

// Standard INQUIRY data (36 bytes): a removable direct-access device with
// the vendor (8), product (16) and revision (4) texts padded with blanks.
Bytes StandardInquiry(std::string_view vendor, std::string_view product, std::string_view revision);

// The two bytes of a 16-bit ID, high byte first or low byte first.
Bytes BigEndian16(std::uint32_t value);
Bytes LittleEndian16(std::uint32_t value);

}  // namespace zentrova::emulators
