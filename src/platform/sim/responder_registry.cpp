/*
 * Keeps responder factories as name and factory pairs in a vector, so Names reports them in
 * insertion order. Find and Add search it linearly.
 */
#include <algorithm>

#include "platform/sim/responder.h"

namespace zentrova::platform::sim {

void ResponderRegistry::Add(std::string name, ResponderFactory factory) {
  const auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& entry) { return entry.first == name; });
  // A replaced name keeps its first position in Names.
  if (same != entries_.end()) {
    same->second = factory;
    return;
  }
  entries_.emplace_back(std::move(name), factory);
}

ResponderFactory ResponderRegistry::Find(std::string_view name) const {
  for (const auto& [known, factory] : entries_) {
    if (known == name) return factory;
  }
  return nullptr;
}

std::vector<std::string> ResponderRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

}  // namespace zentrova::platform::sim
