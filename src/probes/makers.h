#pragma once
// The controller makers, each described once: its name, its probe and its
// tools page. The table's order is the cascade's order, and a maker's dump
// category follows from its place in the table.

#include <cstddef>
#include <span>
#include <string_view>

#include "core/switches.h"
#include "probes/probe_context.h"
#include "probes/tools_page.h"

namespace zentrova::probes {

using Probe = void (*)(ProbeContext&);

struct Maker {
  // The `--dump` category name and the name of the maker's emulator in
  // machine files ("phison", "skymedi-usb3", ...).
  std::string_view name;
  // Sends the maker's vendor commands, writes the row's fields, posts the
  // findings and sets the found flag when it recognises its controller.
  Probe probe;
  ToolsPage tools;
};

// Every maker, in the order the cascade tries them.
std::span<const Maker> Makers();

// The maker of this name; none when no maker has it.
const Maker* FindMaker(std::string_view name);

// The dump category of the maker at `position` in Makers(): the makers'
// categories follow the ATA commands'.
constexpr core::Category MakerCategory(std::size_t position) {
  return core::Category{core::kAtaCategory.index + 1 + position};
}

}  // namespace zentrova::probes
