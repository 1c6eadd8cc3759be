#pragma once
// The vendor names of a PCI ID database in the pci.ids format (one vendor a
// line: four hex digits, two spaces, the name; device, subsystem and class
// lines, and comments, are skipped). For a system without libpci, where
// the program ships the database beside itself.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zentrova::platform {

// The vendors of the database's text, by ID.
std::map<std::uint16_t, std::string> ReadPciVendors(std::string_view text);

// A database's text holding `vendors`, as ReadPciVendors reads it back (IDs in lower-case hex).
std::string PciIdsText(const std::map<std::uint16_t, std::string>& vendors);

}  // namespace zentrova::platform
