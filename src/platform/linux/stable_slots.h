#pragma once
// Stable numbering of things that come and go: drive letters of volumes,
// physical drive numbers of disks. A key keeps its slot while it is
// present; a new key takes the lowest free slot, in the order the keys are
// listed; keys beyond the last slot get none.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii_case.h"

namespace zentrova::platform::linux_backend {

class StableSlots {
 public:
  explicit StableSlots(std::size_t capacity) : capacity_(capacity) {}

  // Forgets absent keys, then gives each new key the lowest free slot.
  void Update(const std::vector<std::string>& present);
  std::optional<std::size_t> SlotOf(const std::string& key) const;
  // The key in a slot, when one holds it.
  std::optional<std::string> KeyAt(std::size_t slot) const;
  // Keys ordered by slot.
  std::vector<std::string> KeysBySlot() const;

 private:
  std::size_t capacity_;
  std::map<std::string, std::size_t> slots_;
};

// Drive letters C to Z.
inline constexpr char kFirstLetter = 'C';
inline constexpr char kLastLetter = 'Z';
inline constexpr std::size_t kLetterCount = kLastLetter - kFirstLetter + 1;

inline char LetterOfSlot(std::size_t slot) { return static_cast<char>(kFirstLetter + slot); }
inline std::optional<std::size_t> SlotOfLetter(char letter) {
  letter = AsciiUpper(letter);
  if (letter < kFirstLetter || letter > kLastLetter) return std::nullopt;
  return static_cast<std::size_t>(letter - kFirstLetter);
}

}  // namespace zentrova::platform::linux_backend
