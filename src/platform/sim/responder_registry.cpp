#include <array>

#include "platform/sim/responder.h"

namespace zentrova::platform::sim {
namespace {

// Built-in controller emulators: { "name", &MakeTheResponder }. Each lives in
// its own .cpp of this folder; declare its factory above the table.
constexpr std::array<ResponderEntry, 0> kResponders{};

}  // namespace

ResponderFactory FindResponder(std::string_view name) {
  for (const ResponderEntry& entry : kResponders) {
    if (entry.name == name) return entry.factory;
  }
  return nullptr;
}

std::vector<std::string> ResponderNames() {
  std::vector<std::string> names;
  for (const ResponderEntry& entry : kResponders) names.emplace_back(entry.name);
  return names;
}

}  // namespace zentrova::platform::sim
