#pragma once
// The developer switches of the command log and the log file. All are off
// in normal use; `--debug-log` turns on the debug switch and `--dump`
// turns on the dump selection with chosen categories.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zentrova::core {

// Command categories, one dump switch each.
enum class Category : std::size_t {
  kAta,
  kPhison,
  kSmi,
  kUsbest,
  kIte,
  kSss,
  kChipsbank,
  kAlcorMp,
  kSkymedi,
  kSkymediUsb3,
  kICreate,
  kDm8261,
  kMicov,
  kInnostor,
};
inline constexpr std::size_t kCategoryCount = 14;

struct Switches {
  bool debug = false;          // every log writer writes, every dump is made
  bool dumpSelection = false;  // the category switches take effect
  std::array<bool, kCategoryCount> categories{};

  // A command of this category is dumped.
  bool DumpEnabled(Category c) const {
    return debug || (dumpSelection && categories[static_cast<std::size_t>(c)]);
  }
};

// The category of a name as `--dump` takes it ("ata", "phison", "smi",
// "usbest", "ite", "sss", "chipsbank", "alcormp", "skymedi", "skymedi-usb3",
// "icreate", "dm8261", "micov", "innostor"), case-insensitive.
std::optional<Category> CategoryFromName(std::string_view name);
// All category names, in order, for help texts.
std::string_view CategoryName(Category c);

}  // namespace zentrova::core
