#pragma once
// The "devices" key of `zentrova --json`: one object per drive letter in
// use, in letter order, with named and typed fields read from the scan's
// state (the table's row, its device facts, the NVMe drives, the SATA
// disks behind USB bridges and the USB records). Texts are UTF-8, decoded
// from the system's GBK texts; a value the scan did not learn is null.

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "ui/app_state.h"

namespace zentrova::app {

// Where a letter sits on this computer, as the backend tells it (empty
// texts when it does not).
struct VolumePlace {
  std::string node;        // the volume's device node, "/dev/sdb1"
  std::string diskNode;    // its disk's, "/dev/sdb"
  std::string mountPoint;  // empty when not mounted
};
using VolumePlaces = std::map<char, VolumePlace>;

// The devices of the table; an empty array when no row is in use. Each
// object's "report" is null until AddDeviceReports fills it.
nlohmann::json DevicesJson(const ui::AppState& state, const VolumePlaces& places);

// The report each letter's entry shows (8-bit texts as the pane holds
// them), put into the device of that letter as UTF-8 with "\n" line ends.
void AddDeviceReports(nlohmann::json& devices, const std::map<char, std::string>& reports);

}  // namespace zentrova::app
