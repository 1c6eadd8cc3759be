#pragma once
// The names that `--dump` takes: "ata" for the ATA commands, then each
// controller maker's name, in the makers' table order.

#include <optional>
#include <string_view>
#include <vector>

#include "core/switches.h"

namespace zentrova::probes {

// The category of a `--dump` name, case-insensitive.
std::optional<core::Category> CategoryFromName(std::string_view name);

// Every category's name, in category order, for help texts.
std::vector<std::string_view> CategoryNames();

}  // namespace zentrova::probes
