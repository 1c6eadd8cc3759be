#include "ui/report.h"

#include "nvme/nvme_inspection.h"
#include "ui/disk_report.h"
#include "ui/nvme_report.h"
#include "ui/report_links.h"
#include "ui/report_preparation.h"
#include "ui/usb_report.h"

namespace zentrova::ui {

namespace {

std::string ComposeLayout(const Services& s, const ReportInputs& in) {
  const core::Row& row = s.state.core.table.row(in.rowIndex);
  if (const auto* drive = nvme::FindNvmeDrive(s.state.nvme, row, in.rowIndex)) {
    return ComposeNvmeReport(s, in, *drive);
  }
  const bool firmware = !row[core::SsdFirmware].empty();
  const bool sata = !row[core::SataGeneration].empty();
  if (!firmware && !sata) return ComposeUsbReport(s, in);
  if (firmware && sata) return ComposeDiskReport(s, in);
  return {};
}

void Display(const Services& s, const std::string& text) {
  s.state.ui.currentReport.Set(text);
  s.view.ShowReport(text, MarkReportLinks(text, text));
}

}  // namespace

void ShowDriveReport(const Services& s, std::string_view letter, std::string_view action) {
  const ReportInputs in = PrepareReport(s, letter);
  Display(s, ComposeLayout(s, in));
  core::Row& row = s.state.core.table.row(in.rowIndex);
  if (action == "ADD" && row[core::DeviceClass] == "CDROM") row[core::FlashVendorLine].clear();
}

}  // namespace zentrova::ui
