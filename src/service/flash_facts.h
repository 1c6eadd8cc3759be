#pragma once
// What the READ ID conventions tell of one flash ID: the density of a chip
// enable target, the dies on it, the cell type, page and block size. Each
// figure is known only where a rule of the data file covers the ID;
// otherwise it stays unknown (never guessed).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/knowledge.h"

namespace zentrova::service {

struct FlashFacts {
  std::string makerName;  // empty when the maker code is not listed
  std::optional<std::uint64_t> chipEnableMib;
  std::optional<std::uint32_t> diesPerChipEnable;
  std::string cellType;  // empty when unknown
  std::optional<std::uint32_t> pageBytes;
  std::optional<std::uint32_t> blockBytes;
  std::vector<std::string> rulesUsed;  // rule names, in the order applied
};

// The first four bytes of an ID text of at least eight hex digits (the
// probes' form: "98DE9532"); nothing for any other text.
std::optional<std::array<std::uint8_t, 4>> ReadIdBytes(std::string_view flashId);

FlashFacts DecodeFlashFacts(const ReadIdConventions& conventions, std::string_view flashId);

// "64 Gbit (8 GiB)", "512 Mbit (64 MiB)".
std::string DensityText(std::uint64_t mib);
// "2 KiB", "512 B", "4 MiB".
std::string SizeText(std::uint64_t bytes);

}  // namespace zentrova::service
