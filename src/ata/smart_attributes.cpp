/*
 * Turns the 30 attribute slots of a SMART data sector into records, skipping empty slots. Each
 * record gets the threshold from the slot with the same ID in the thresholds sector. Every read
 * goes through ByteAt, so a short or empty span yields zeros instead of reading past its end.
 */
#include "ata/smart_attributes.h"

namespace zentrova::ata {

namespace {

namespace st = smart_table;

std::uint8_t ByteAt(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}

// Slot 0 starts at byte 2 and slot 29 at byte 350.
std::size_t SlotStart(std::size_t slot) { return st::kFirstSlot + slot * st::kSlotBytes; }

// The first slot carrying the ID wins; an empty span means the thresholds were not read.
std::optional<std::uint8_t> ThresholdOf(std::span<const std::uint8_t> thresholds, std::uint8_t id) {
  if (thresholds.empty()) return std::nullopt;
  for (std::size_t slot = 0; slot < st::kSlots; ++slot) {
    const std::size_t at = SlotStart(slot);
    if (ByteAt(thresholds, at + st::kId) == id) return ByteAt(thresholds, at + st::kThreshold);
  }
  return std::nullopt;
}

SmartAttribute SlotAttribute(std::span<const std::uint8_t> data, std::size_t at) {
  SmartAttribute a;
  a.id = ByteAt(data, at + st::kId);
  // Flags are little-endian: the first flag byte is the low byte.
  a.flags = static_cast<std::uint16_t>(ByteAt(data, at + st::kFlags) |
                                       (ByteAt(data, at + st::kFlags + 1) << 8));
  a.value = ByteAt(data, at + st::kValue);
  a.worst = ByteAt(data, at + st::kWorst);
  for (std::size_t i = 0; i < st::kRawBytes; ++i) a.raw[i] = ByteAt(data, at + st::kRaw + i);
  return a;
}

}  // namespace

std::uint64_t SmartAttribute::Raw48() const {
  std::uint64_t value = 0;
  // Goes from raw[5] down to raw[0], so raw[0] is least significant: bytes {1,2,0,0,0,0} give 513.
  for (std::size_t i = raw.size(); i-- > 0;) value = (value << 8) | raw[i];
  return value;
}

std::vector<SmartAttribute> DecodeSmartAttributes(std::span<const std::uint8_t> data,
                                                  std::span<const std::uint8_t> thresholds) {
  std::vector<SmartAttribute> attributes;
  for (std::size_t slot = 0; slot < st::kSlots; ++slot) {
    SmartAttribute a = SlotAttribute(data, SlotStart(slot));
    // Skipping empty slots means vector positions need not equal slot numbers.
    if (a.id == 0) continue;
    a.threshold = ThresholdOf(thresholds, a.id);
    attributes.push_back(a);
  }
  return attributes;
}

// Returns the first match. The pointer points into the caller's span and is valid only while that
// storage lives.
const SmartAttribute* FindAttribute(std::span<const SmartAttribute> attributes, std::uint8_t id) {
  for (const SmartAttribute& a : attributes) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

}  // namespace zentrova::ata
