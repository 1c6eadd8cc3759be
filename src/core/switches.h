#pragma once
// The developer switches of the command log and the log file. All are off
// in normal use; `--debug-log` turns on the debug switch and `--dump`
// turns on the dump selection with chosen categories.

#include <cstddef>
#include <string_view>
#include <vector>

namespace zentrova::core {

// A command category, one dump switch each. The ATA commands are the first;
// the controller makers follow, numbered by the layer that knows them, so
// the core names none of them.
struct Category {
  std::size_t index = 0;
  friend bool operator==(Category, Category) = default;
};
inline constexpr Category kAtaCategory{0};
// The `--dump` name of the ATA commands.
inline constexpr std::string_view kAtaCategoryName = "ata";

struct Switches {
  bool debug = false;          // every log writer writes, every dump is made
  bool dumpSelection = false;  // the category switches take effect

  // Turns on the dump switch of `c`.
  void Select(Category c);
  // The dump switch of `c` is on.
  bool Selected(Category c) const;

  // A command of this category is dumped.
  bool DumpEnabled(Category c) const { return debug || (dumpSelection && Selected(c)); }

 private:
  std::vector<bool> selected_;  // by category index; absent: off
};

}  // namespace zentrova::core
