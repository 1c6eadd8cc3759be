/*
 * Composes the text report for an NVMe drive. It starts with the drive letter and capacity, then
 * identity, interface, namespace and partition lines, then the health log figures or a note that
 * the drive did not give them. It ends with the maker link, the OS version and any version notice.
 * Labels go through FormatLabel and every line ends in CRLF. LinkText and ControllerVendorText are
 * also usable on their own.
 */
#include "ui/nvme_report.h"

#include "core/text.h"

namespace zentrova::ui {

namespace {

using core::Format;
using core::FormatLabel;

// The degree sign in the system code page (GBK), then "C".
constexpr std::string_view kDegreesCelsius =
    "\xA1\xE3"
    "C";
constexpr std::string_view kEol = "\r\n";

std::string Line(std::string_view label, const std::string& value) {
  return FormatLabel(label) + value + std::string(kEol);
}

std::string Count(std::uint64_t value, std::string_view unit) {
  return std::to_string(value) + " " + std::string(unit);
}

// Data units are converted by nvme::DataUnitsToGb and shown with two decimals.
std::string Gb(std::uint64_t units) { return Format("%.2f GB", nvme::DataUnitsToGb(units)); }

std::string Percent(unsigned value) { return std::to_string(value) + " %"; }

std::string InterfaceText(const nvme::NvmeDrive& drive) {
  // A USB bridge takes precedence over the PCIe link, since a bridged drive is described by its
  // bridge.
  if (!drive.bridge.empty()) return "USB, " + drive.bridge + " bridge";
  if (drive.link) {
    // A link with zero generation or width gives empty text and falls through to plain "PCIe".
    const std::string link = LinkText(*drive.link);
    if (!link.empty()) return link;
  }
  return "PCIe";
}

// The capacity of the drive's volume; the namespace's size when the
// partition steps gave none.
std::string CapacityText(const core::Row& row, const ReportInputs& in,
                         const nvme::NvmeDrive& drive) {
  // The volume's own capacity text wins whenever the row has a volume size or the drive has no
  // namespace size.
  if (!row[core::VolumeSizeMb].empty() || !drive.namespaceSize) return in.capacityText;
  // The namespace size is divided by 2^30, for example 500107862016 bytes gives "465.8G".
  return Format("%.1fG", static_cast<double>(drive.namespaceSize->Bytes()) / (1 << 30));
}

std::string PartitionLines(const ReportInputs& in) {
  // With no partition text, the partition type, active and aligned lines are all left out.
  if (in.partitionText.empty()) return {};
  return FormatLabel("Partition type") + core::PadRight(in.partitionText, 15) +
         FormatLabel("Device active") + in.deviceActive + std::string(kEol) +
         Line("Aligned state", in.alignedText);
}

std::string NamespaceText(const nvme::NamespaceSize& size) {
  // The namespace line uses decimal GB (1e9), unlike the capacity figure above.
  return Format("%.1f GB (%llu blocks of %u bytes)", static_cast<double>(size.Bytes()) / 1e9,
                static_cast<unsigned long long>(size.blocks), size.blockBytes);
}

std::string HealthLines(const nvme::HealthLog& h) {
  std::string text;
  // A log with no usable temperature prints "unknown" instead of a number.
  const auto celsius = h.TemperatureCelsius();
  text += Line("Temperature",
               celsius ? std::to_string(*celsius) + " " + std::string(kDegreesCelsius) : "unknown");
  text += Line("Power cycles", Count(h.powerCycles, "times"));
  text += Line("Power on hours", Count(h.powerOnHours, "hours"));
  text += Line("Host reads", Gb(h.dataUnitsRead));
  text += Line("Host writes", Gb(h.dataUnitsWritten));
  text += Line("Percentage used", Percent(h.percentageUsed));
  text += Line("Available spare",
               Percent(h.availableSpare) + " (threshold " + Percent(h.spareThreshold) + ")");
  text += Line("Media errors", Count(h.mediaErrors, "errors"));
  text += Line("Unsafe shutdowns", Count(h.unsafeShutdowns, "times"));
  // The bits are shown raw in hex, for example 0x04 for the reliability bit; zero reads "none".
  text += Line("Critical warning",
               h.criticalWarning == 0 ? std::string("none") : Format("0x%02X", h.criticalWarning));
  return text;
}

}  // namespace

std::string LinkText(const platform::PcieLink& link) {
  // Zero in either field means the link is unknown, so the text is empty and callers fall back.
  if (link.generation == 0 || link.width == 0) return {};
  return Format("PCIe Gen %u x%u", link.generation, link.width);
}

std::string ControllerVendorText(const nvme::NvmeDrive& drive) {
  const std::string id = Format("PCI vendor %04X", drive.identity.vendorId);
  // The vendor name is shown only when known; the PCI ID is always kept in parentheses.
  return drive.vendorName ? *drive.vendorName + " (" + id + ")" : id;
}

std::string ComposeNvmeReport(const Services& s, const ReportInputs& in,
                              const nvme::NvmeDrive& drive) {
  const AppState& state = s.state;
  // The row is needed only by CapacityText, to tell whether the volume size was read.
  const core::Row& row = state.core.table.row(in.rowIndex);
  std::string text;
  text += FormatLabel("Logical drive") + core::PadRight(in.letter + ":\\", 15) +
          "Capacity:  " + CapacityText(row, in, drive) + std::string(kEol);
  text += Line("Device model", drive.identity.model);
  text += Line("Device SN", drive.identity.serial);
  text += Line("Firmware", drive.identity.firmware);
  text += Line("Controller", ControllerVendorText(drive));
  text += Line("Interface", "NVMe, " + InterfaceText(drive));
  if (drive.namespaceSize) text += Line("Namespace", NamespaceText(*drive.namespaceSize));
  text += PartitionLines(in);
  text += std::string(kEol);
  // Without a health log, one line explains the gap in place of all the health figures.
  if (drive.health) {
    text += HealthLines(*drive.health);
  } else {
    text += Line("Health", "the drive did not give its health log");
  }
  text += std::string(kEol);
  text += Line("More information", state.net.makerSite + "/ssd/");
  text += FormatLabel("OS Version") + state.ui.windowsVersion;
  // The version notice is appended only when present, after a line end; the report itself ends
  // without a trailing CRLF.
  if (!state.net.versionNotice.empty()) text += std::string(kEol) + state.net.versionNotice;
  return text;
}

}  // namespace zentrova::ui
