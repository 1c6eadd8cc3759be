/*
 * Turns the device list and each entry's report into terminal text. Every caption, entry and pane
 * goes through TerminalText, which decodes GBK and turns "\r\n" into "\n". An entry's second
 * character, its letter, is the key for the disk node and capacity lookups.
 */
#include "app/text_output.h"

#include "app/device_capacity.h"
#include "core/text.h"
#include "service/gbk_decode.h"

namespace zentrova::app {

std::string TerminalText(const std::string& text) {
  return core::ReplaceAll(service::GbkToUtf8(text), "\r\n", "\n");
}

std::string WithDiskNode(const std::string& entry, const DiskNodes& nodes) {
  // A text shorter than two characters or not opening with '[' comes back unchanged. For example,
  // "[E:\] stick" with nodes {E: "/dev/sdb"} becomes "[E:\] stick /dev/sdb".
  if (entry.size() < 2 || entry[0] != '[') return entry;
  const auto node = nodes.find(entry[1]);
  return node == nodes.end() ? entry : entry + " " + node->second;
}

void PrintDeviceList(const std::string& caption, const std::vector<std::string>& entries,
                     std::ostream& out) {
  out << TerminalText(caption) << '\n';
  for (const std::string& entry : entries) out << "  " << TerminalText(entry) << '\n';
}

void PrintReport(const std::string& entry, const std::string& pane, std::ostream& out) {
  out << "\n==== " << TerminalText(entry) << " ====\n" << TerminalText(pane);
  if (!pane.ends_with('\n')) out << '\n';
}

void PrintDeviceCapacity(const ui::AppState& state, const std::string& entry, std::ostream& out) {
  if (entry.size() < 2) return;
  if (const auto line = CapacityLine(state, entry[1])) out << *line << '\n';
}

}  // namespace zentrova::app
