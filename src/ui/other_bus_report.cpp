/*
 * Composes the plain report of a drive reached over a bus other than USB, or of one whose IDENTIFY
 * failed, from its table row, its descriptor bus type and the values PrepareReport already
 * derived. It clears the pane, then builds CRLF-separated labelled lines: drive and capacity, bus,
 * model, an optional revision, the partition block when a boot flag was written, and last the OS
 * version with the version notice.
 */
#include "ui/other_bus_report.h"

#include <array>
#include <string_view>

#include "core/text.h"

namespace zentrova::ui {

namespace {

using core::FormatLabel;
using core::Row;

// Bus names by bus type, from 0.
constexpr std::array<std::string_view, 20> kBusNames = {"unknown",
                                                        "SCSI",
                                                        "ATAPI",
                                                        "ATA",
                                                        "IEEE 1394",
                                                        "SSA",
                                                        "Fibre Channel",
                                                        "USB",
                                                        "RAID",
                                                        "iSCSI",
                                                        "SAS",
                                                        "SATA",
                                                        "SD",
                                                        "MMC",
                                                        "virtual",
                                                        "virtual (file)",
                                                        "Storage Spaces",
                                                        "NVMe",
                                                        "storage-class memory",
                                                        "UFS"};

// The model: the descriptor's vendor and product texts, or the device's
// friendly name when the descriptor gave none.
std::string ModelText(const Row& row) {
  // Trim drops the joining blank when one part is missing, so an empty vendor and an empty product
  // give an empty model, and the friendly name is used instead.
  std::string model = core::Trim(row[core::VendorString] + " " + row[core::ProductString]);
  return model.empty() ? row[core::FriendlyName] : model;
}

}  // namespace

std::string BusName(std::uint32_t busType) {
  // Bus types index kBusNames directly: 11 gives "SATA" and 17 gives "NVMe". Anything from 20 up
  // falls through to the numbered form, so 25 gives "bus type 25".
  if (busType < kBusNames.size()) return std::string(kBusNames[busType]);
  return core::Format("bus type %u", busType);
}

std::string ComposeOtherBusReport(const Services& s, const ReportInputs& in) {
  const AppState& state = s.state;
  const Row& row = state.core.table.row(in.rowIndex);
  // Only clears what the pane showed before; the composed text is returned rather than shown here.
  s.view.ShowPaneText("");

  std::string text;
  // The root is padded to 15 columns so that "Capacity:" lines up; a letter "E" gives "E:\"
  // followed by padding.
  text += FormatLabel("Logical drive") + core::PadColumn(in.letter + ":\\", 15) +
          "Capacity:  " + in.capacityText + "\r\n";
  text += FormatLabel("Bus") + BusName(state.core.table.device(in.rowIndex).busType) + "\r\n";
  text += FormatLabel("Device model") + ModelText(row) + "\r\n";
  if (!row[core::RevisionString].empty()) {
    text += FormatLabel("Device version") + row[core::RevisionString] + "\r\n";
  }
  // The partition lines only when the partition steps could read the
  // partition (they always write the boot flag then).
  if (!row[core::BootFlag].empty()) {
    text += "\r\n" + FormatLabel("Partition type") + core::PadColumn(in.partitionText, 15) +
            FormatLabel("Device active") + in.deviceActive + "\r\n";
    text += FormatLabel("Aligned state") + in.alignedText + "\r\n";
  }
  text += "\r\n";
  text += FormatLabel("OS Version") + state.ui.windowsVersion;
  text += VersionNoticeText(state.net.versionNotice);
  return text;
}

}  // namespace zentrova::ui
