#pragma once
// The human-readable output of `zentrova`: the device list and the
// reports as the dialog shows them, decoded from GBK, with plain line
// ends.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ui/app_state.h"

namespace zentrova::app {

// The disk node shown beside each entry of a letter ("/dev/sdb"), on a
// system whose drives have device nodes.
using DiskNodes = std::map<char, std::string>;

// The entry "[E:\] ..." with its letter's disk node after it, when it has one.
std::string WithDiskNode(const std::string& entry, const DiskNodes& nodes);

// The caption and the entries of the device list.
void PrintDeviceList(const std::string& caption, const std::vector<std::string>& entries,
                     std::ostream& out);
// One entry's report under a heading naming the entry.
void PrintReport(const std::string& entry, const std::string& pane, std::ostream& out);
// After an entry's report: the line with its device's capacity in bytes
// (device_capacity.h), when the scan learned it.
void PrintDeviceCapacity(const ui::AppState& state, const std::string& entry, std::ostream& out);

// A text for the terminal: GBK decoded, "\r\n" turned into "\n".
std::string TerminalText(const std::string& text);

}  // namespace zentrova::app
