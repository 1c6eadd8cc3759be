#include "ui/report.h"

#include "nvme/nvme_inspection.h"
#include "platform/storage_descriptor.h"
#include "ui/dialog_texts.h"
#include "ui/disk_report.h"
#include "ui/health.h"
#include "ui/health_history.h"
#include "ui/health_report.h"
#include "ui/nvme_report.h"
#include "ui/other_bus_report.h"
#include "ui/report_links.h"
#include "ui/report_preparation.h"
#include "ui/usb_report.h"

namespace zentrova::ui {

namespace {

// A drive the scan met on a bus other than USB: its report says what the
// drive is rather than asking for a flash disk to be plugged in again.
bool IsOtherBusDrive(const core::DriveTable& table, std::size_t rowIndex) {
  const core::RowDevice& device = table.device(rowIndex);
  return core::DriveTable::InUse(table.row(rowIndex)) && device.known &&
         device.busType != platform::storage_descriptor::kBusUsb;
}

std::string ComposeKnownLayout(const Services& s, const ReportInputs& in) {
  const core::Row& row = s.state.core.table.row(in.rowIndex);
  if (const auto* drive = nvme::FindNvmeDrive(s.state.nvme, row, in.rowIndex)) {
    return ComposeNvmeReport(s, in, *drive);
  }
  const bool firmware = !row[core::SsdFirmware].empty();
  const bool sata = !row[core::SataGeneration].empty();
  if (!firmware && !sata && IsOtherBusDrive(s.state.core.table, in.rowIndex)) {
    return ComposeOtherBusReport(s, in);
  }
  if (!firmware && !sata) return ComposeUsbReport(s, in);
  // A hard disk whose IDENTIFY answer has no firmware text still gets the
  // disk layout.
  if (sata && (firmware || s.state.core.table.device(in.rowIndex).hardDisk)) {
    return ComposeDiskReport(s, in);
  }
  return {};
}

// The readings that got worse since the disk's last kept inspection: lines
// of the ATA disk's readings section, or a section of their own.
std::string WorsenedSection(const AppState& state, std::size_t rowIndex, bool readingsShown) {
  const std::optional<WorsenedReadings> worsened = WorsenedOf(state, rowIndex);
  if (!worsened) return {};
  const std::string lines = WorsenedLines(*worsened);
  return readingsShown ? lines : "\r\n\r\nHealth readings\r\n" + lines;
}

// The layout, opened by the drive's health verdict and, for an ATA disk,
// closed by its S.M.A.R.T. readings; then what got worse since the last
// inspection the history kept.
std::string ComposeLayout(const Services& s, const ReportInputs& in) {
  std::string layout = ComposeKnownLayout(s, in);
  const auto health = HealthOf(s.state, in.rowIndex);
  if (layout.empty() || !health) return layout;
  layout = HealthVerdictLine(health->assessment) + layout;
  const std::string readings = health->ata ? SmartReadingsSection(*health->ata) : "";
  layout += readings;
  return layout + WorsenedSection(s.state, in.rowIndex, !readings.empty());
}

void Display(const Services& s, const std::string& text) {
  s.state.ui.currentReport.Set(text);
  s.view.ShowReport(text, MarkReportLinks(text, text));
}

// The report, opened by a note when the device stopped answering.
std::string Compose(const Services& s, const ReportInputs& in) {
  const std::string layout = ComposeLayout(s, in);
  if (!s.state.core.table.device(in.rowIndex).silent) return layout;
  return std::string(kNotAnsweringNote) + layout;
}

}  // namespace

void ShowDriveReport(const Services& s, std::string_view letter, std::string_view action) {
  const ReportInputs in = PrepareReport(s, letter);
  Display(s, Compose(s, in));
  core::Row& row = s.state.core.table.row(in.rowIndex);
  if (action == "ADD" && row[core::DeviceClass] == "CDROM") row[core::FlashVendorLine].clear();
}

}  // namespace zentrova::ui
