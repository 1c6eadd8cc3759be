// The Innostor results go to every drive letter of the same device, so a
// multi-volume device shows the same controller data on each letter.

#include "probes/innostor_sharing.h"

namespace zentrova::probes {

void ShareInnostorResults(ProbeContext& ctx) {
  const core::Row source = ctx.row();
  // An empty serial number names no device: rows without one are not
  // taken for the same device.
  if (source[core::ControllerVendor].empty() || source[core::SerialNumber].empty()) return;
  core::DriveTable& table = ctx.state().table;
  for (std::size_t index = 0; index < core::kRowCount; ++index) {
    core::Row& row = table.row(index);
    if (row[core::SerialNumber] != source[core::SerialNumber] ||
        row[core::ControllerVendor] != source[core::ControllerVendor]) {
      continue;
    }
    for (core::Field f : {core::ControllerModel, core::FlashId, core::ControllerFirmware,
                          core::FlashCount1, core::FlashCount2}) {
      row[f] = source[f];
    }
  }
}

}  // namespace zentrova::probes
