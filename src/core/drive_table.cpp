/*
 * Clears a row together with its device facts, and finds a letter's row by scanning every row.
 */
#include "core/drive_table.h"

namespace zentrova::core {

void DriveTable::EmptyRow(std::size_t index) {
  // at() throws std::out_of_range for an index of 100 or more.
  for (std::string& field : rows_.at(index)) field.clear();
  devices_.at(index) = RowDevice{};
}

std::optional<std::size_t> DriveTable::FindLetter(char letter) const {
  const std::string key(1, letter);
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (rows_[i][DriveLetter] == key) return i;
  }
  return std::nullopt;
}

}  // namespace zentrova::core
