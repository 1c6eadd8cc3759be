/*
 * Keeps slots_ in step with the keys present across Update calls and answers lookups in both
 * directions. SlotOf is a map search. KeyAt scans every entry, and KeysBySlot sorts a copy of the
 * entries by slot number.
 */
#include "platform/linux/stable_slots.h"

#include <algorithm>
#include <set>

namespace zentrova::platform::linux_backend {

void StableSlots::Update(const std::vector<std::string>& present) {
  const std::set<std::string> keep(present.begin(), present.end());
  // Absent keys go first, so their slots are free for new keys in the same update.
  std::erase_if(slots_, [&](const auto& entry) { return !keep.contains(entry.first); });
  std::set<std::size_t> used;
  for (const auto& [key, slot] : slots_) used.insert(slot);
  std::size_t next = 0;
  for (const std::string& key : present) {
    if (slots_.contains(key)) continue;
    while (used.contains(next)) ++next;
    // next only rises, so reaching capacity means every lower slot is taken: with capacity 24 and
    // slots 0 to 23 in use, this key and all later new keys stay unslotted.
    if (next >= capacity_) return;
    slots_[key] = next;
    used.insert(next);
  }
}

std::optional<std::size_t> StableSlots::SlotOf(const std::string& key) const {
  const auto it = slots_.find(key);
  if (it == slots_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> StableSlots::KeyAt(std::size_t slot) const {
  for (const auto& [key, at] : slots_) {
    if (at == slot) return key;
  }
  return std::nullopt;
}

std::vector<std::string> StableSlots::KeysBySlot() const {
  std::vector<std::pair<std::size_t, std::string>> bySlot;
  for (const auto& [key, slot] : slots_) bySlot.emplace_back(slot, key);
  std::sort(bySlot.begin(), bySlot.end());
  std::vector<std::string> out;
  for (auto& entry : bySlot) out.push_back(std::move(entry.second));
  return out;
}

}  // namespace zentrova::platform::linux_backend
