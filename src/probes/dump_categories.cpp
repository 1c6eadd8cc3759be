/*
 * Maps `--dump` names to categories and back: "ata" first, then each maker's name, whose index in
 * the makers' table gives its category.
 */
#include "probes/dump_categories.h"

#include <string>

#include "platform/ascii_case.h"
#include "probes/makers.h"

namespace zentrova::probes {

std::optional<core::Category> CategoryFromName(std::string_view name) {
  // Only the input is lowered, so a maker name in the table can match only if it is stored in
  // lowercase.
  const std::string lower = platform::ToAsciiLower(name);
  if (lower == core::kAtaCategoryName) return core::kAtaCategory;
  const std::span<const Maker> makers = Makers();
  for (std::size_t i = 0; i < makers.size(); ++i) {
    if (makers[i].name == lower) return MakerCategory(i);
  }
  return std::nullopt;
}

std::vector<std::string_view> CategoryNames() {
  std::vector<std::string_view> names{core::kAtaCategoryName};
  for (const Maker& maker : Makers()) names.push_back(maker.name);
  return names;
}

}  // namespace zentrova::probes
