/*
 * Classifies a capacity report's verdict name by exact, case-sensitive match against two fixed
 * lists; a name in neither list is no verdict at all.
 */
#include "service/capacity_verdicts.h"

#include <algorithm>
#include <array>
#include <span>

namespace zentrova::service {

namespace {

constexpr std::array<std::string_view, 3> kCounterfeit = {"wrap-around", "limbo", "chain"};
constexpr std::array<std::string_view, 2> kNotCounterfeit = {"genuine", "damaged"};

bool OneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Any other text, the empty one included, yields false here and in IsCounterfeitVerdict.
bool IsCapacityVerdict(std::string_view name) {
  return OneOf(name, kCounterfeit) || OneOf(name, kNotCounterfeit);
}

bool IsCounterfeitVerdict(std::string_view name) { return OneOf(name, kCounterfeit); }

}  // namespace zentrova::service
