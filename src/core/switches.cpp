/*
 * Maps dump category names to their positions in one table, and positions back to names.
 */
#include "core/switches.h"

#include <string>

#include "platform/ascii_case.h"

namespace zentrova::core {

namespace {
constexpr std::array<std::string_view, kCategoryCount> kNames = {
    "ata",     "phison",  "smi",          "usbest",  "ite",    "sss",   "chipsbank",
    "alcormp", "skymedi", "skymedi-usb3", "icreate", "dm8261", "micov", "innostor",
};
}  // namespace

std::optional<Category> CategoryFromName(std::string_view name) {
  // Lowered first, so a name matches in any ASCII case; an unknown name gives nullopt.
  const std::string lower = platform::ToAsciiLower(name);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == lower) return static_cast<Category>(i);
  }
  return std::nullopt;
}

// at() throws std::out_of_range for an index past the table.
std::string_view CategoryName(Category c) { return kNames.at(static_cast<std::size_t>(c)); }

}  // namespace zentrova::core
