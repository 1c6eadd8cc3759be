#pragma once
// The table of known NAND flash IDs. Each entry is twelve characters: the
// eight upper-case hex digits of the first four READ ID bytes (maker code
// first), "|", and the cell type "SLC", "MLC" or "TLC".
//
// The order matters: some IDs occur more than once, a few with different
// cell types, and the decoder lets the last matching entry decide.

#include <array>
#include <cstddef>
#include <string_view>

namespace zentrova::flash {

inline constexpr std::size_t kFlashIdTableSize = 476;
inline constexpr std::size_t kFlashIdLength = 8;   // the ID part of an entry
inline constexpr std::size_t kCellTypeLength = 3;  // the type part, after "|"
inline constexpr std::size_t kFlashIdEntryLength = kFlashIdLength + 1 + kCellTypeLength;

extern const std::array<std::string_view, kFlashIdTableSize> kFlashIdTable;

}  // namespace zentrova::flash
