#include "app/text_output.h"

#include "core/text.h"

namespace zentrova::app {

void PrintTable(const core::DriveTable& table, std::ostream& out) {
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const core::Row& row = table.row(i);
    if (!core::DriveTable::InUse(row)) continue;
    out << "Drive " << row[core::DriveLetter] << ":\n";
    for (std::size_t f = 1; f < core::kFieldCount; ++f) {
      if (row[f].empty()) continue;
      out << core::Format("  %2zu %-20s %s\n", f, std::string(core::FieldName(f)).c_str(),
                          row[f].c_str());
    }
  }
}

void PrintStatusLog(const std::string& log, std::ostream& out) {
  if (log.empty()) return;
  out << "\nStatus log:\n";
  for (char c : log) {
    if (c != '\r') out << c;
  }
}

}  // namespace zentrova::app
