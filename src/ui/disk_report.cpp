/*
 * Builds the text report of one ATA drive row from the row, its device record and the bridged-disk
 * and controller lookups. It also writes back into the row: the SSD service answer is stored and
 * the health fields are trimmed. For a solid-state disk it first sends the SSD query and the SSD
 * report to the web service. It then clears the pane and assembles the lines in a fixed order. A
 * hard disk skips the SSD request, temperature, health and "More information" lines.
 */
#include "ui/disk_report.h"

#include "ata/bridged_disk.h"
#include "core/status_log.h"
#include "core/text.h"
#include "net/query_texts.h"
#include "net/service_requests.h"
#include "sysinfo/ata_controller_name.h"

namespace zentrova::ui {

namespace {

using core::FormatLabel;
using core::PadColumn;
using core::Row;

constexpr std::string_view kMarvellModel = "88SS9174";

std::string ControllerLines(const std::string& vendor, const std::string& model) {
  return FormatLabel("Controller") + vendor + "\r\n" + FormatLabel("Controller model") + model +
         "\r\n";
}

// The controller part: the web service's answer for a disk without a
// controller model, the Marvell lines when the answer does not name the
// Marvell controller, or the disk's own vendor and model.
std::string SsdBlock(const Services& s, const ReportInputs& in, Row& row) {
  AppState& state = s.state;
  std::string block;
  // The service is asked only when the disk gave no controller model. Its answer counts only if it
  // contains '#'. Each '#' becomes a line break, so "A#B" yields "A\r\nB\r\n".
  if (row[core::ControllerModel].empty()) {
    const std::string answer = net::SendServiceRequest({state.net, state.core, s.web},
                                                       net::ServiceRequest::kSsdQuery, in.ssdQuery);
    core::PostStatusMessage(state.core.statusLog, s.platform, "Get SSD info");
    if (core::Contains(answer, "#")) {
      row[core::SsdServiceText] = answer;
      block = core::ReplaceAll(answer, "#", "\r\n") + "\r\n";
    }
  }
  const std::string& vendor = row[core::ControllerVendor];
  // A Marvell vendor whose name the block does not already carry replaces the block with the
  // Marvell controller lines, dropping any service text.
  if (core::Contains(vendor, "Marvell") && !core::Contains(block, vendor)) {
    block = "\r\n" + ControllerLines(vendor, std::string(kMarvellModel));
  }
  // Checked last, so a disk naming both vendor and model reports its own pair. With a model
  // present the service was never asked, so this overwrites only the Marvell lines or an empty
  // block.
  if (!vendor.empty() && !row[core::ControllerModel].empty()) {
    block = ControllerLines(vendor, row[core::ControllerModel]);
  }
  return block;
}

std::string HealthLine(Row& row) {
  std::string line;
  // Trimming writes back into the row, so later readers of these fields see the trimmed values; a
  // field empty after trimming adds nothing to the line.
  row[core::BadBlocks] = core::Trim(row[core::BadBlocks]);
  row[core::EraseCount] = core::Trim(row[core::EraseCount]);
  if (!row[core::BadBlocks].empty()) {
    line += FormatLabel("Bad blocks") + PadColumn(row[core::BadBlocks], 15);
  }
  if (!row[core::EraseCount].empty()) line += "Erased:  " + row[core::EraseCount] + " times";
  if (!row[core::HostReadsGb].empty()) {
    line += FormatLabel("Read the data") + PadColumn(row[core::HostReadsGb], 15) +
            "write the data:  " + row[core::HostWritesGb];
  }
  return line;
}

// Power cycles and hours, then the bad block, erase and host data figures.
std::string HealthLines(Row& row) {
  return FormatLabel("Power On") + PadColumn(row[core::PowerCycles], 15) +
         "Power On:  " + row[core::PowerOnHours] + "\r\n" + HealthLine(row);
}

}  // namespace

std::string ComposeDiskReport(const Services& s, const ReportInputs& in) {
  AppState& state = s.state;
  // A reference into the shared table: SsdBlock and HealthLines change the state itself, not a
  // copy.
  Row& row = state.core.table.row(in.rowIndex);
  // A hard disk has no SSD health readings and no SSD controller: its
  // report leaves out those lines and sends no SSD request.
  const bool solidState = !state.core.table.device(in.rowIndex).hardDisk;
  const std::string controllerName =
      sysinfo::GetAtaControllerName(state.core, s.platform, row[core::ControllerInstanceId]);
  std::string block;
  if (solidState) {
    block = SsdBlock(s, in, row);
    net::SendSsdReportOnce({state.net, state.core, s.web}, row,
                           net::SsdReportAddress(in.ssdQuery, row));
  }
  // The pane is cleared after the web requests, which can take time, and before the text is
  // assembled.
  s.view.ShowPaneText("");

  std::string text;
  text += FormatLabel("Logical drive") + PadColumn(in.letter + ":\\", 15) +
          "Capacity:  " + in.capacityText + "\r\n";
  text += FormatLabel("Device SN") + row[core::SerialNumber] + "\r\n";
  text += FormatLabel("Firmware") + row[core::SsdFirmware] + "\r\n";
  if (solidState) text += FormatLabel("Temperature") + row[core::Temperature] + "\r\n";
  text += "\r\n";
  text += FormatLabel("Device model") + row[core::FriendlyName] + "\r\n";
  if (!controllerName.empty()) text += FormatLabel("ATA Controller") + controllerName + "\r\n";
  text += "\r\n";
  text += FormatLabel("Transfer Mode") + row[core::SataGeneration] + "\r\n";
  // Only a disk found in the bridged-disk list gets the Interface line, naming its bridge.
  if (const ata::BridgedDisk* disk = ata::FindBridgedDisk(state.ata, row, in.rowIndex)) {
    text += FormatLabel("Interface") + "SATA, USB, " + disk->bridge + " bridge\r\n";
  }
  text += FormatLabel("Features") + row[core::AtaFeatures] + "\r\n";
  text += FormatLabel("TRIM") + in.trimText + "\r\n";
  text += block;
  text += "\r\n" + FormatLabel("Partition type") + PadColumn(in.partitionText, 15) +
          FormatLabel("Device active") + in.deviceActive + "\r\n";
  text += FormatLabel("Aligned state") + in.alignedText + "\r\n";
  if (solidState) text += HealthLines(row) + "\r\n";
  text += "\r\n";
  if (solidState) text += FormatLabel("More information") + state.net.makerSite + "/ssd/\r\n";
  text += FormatLabel("OS Version") + state.ui.windowsVersion;
  text += VersionNoticeText(state.net.versionNotice) + row[core::UnusedField19];
  return text;
}

}  // namespace zentrova::ui
