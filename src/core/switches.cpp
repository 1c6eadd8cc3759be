#include "core/switches.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zentrova::core {

namespace {
constexpr std::array<std::string_view, kCategoryCount> kNames = {
    "ata",     "phison",  "smi",          "usbest",  "ite",    "sss",   "chipsbank",
    "alcormp", "skymedi", "skymedi-usb3", "icreate", "dm8261", "micov", "innostor",
};
}  // namespace

std::optional<Category> CategoryFromName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == lower) return static_cast<Category>(i);
  }
  return std::nullopt;
}

std::string_view CategoryName(Category c) { return kNames.at(static_cast<std::size_t>(c)); }

}  // namespace zentrova::core
