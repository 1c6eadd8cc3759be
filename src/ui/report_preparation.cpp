/*
 * Prepares the report of one letter. It sets the removal, report, verify and history labels,
 * tidies the row's texts, derives the display values and query addresses into ReportInputs, and
 * runs the version check. Several steps write back into the table, such as the trimmed names, the
 * wrapped features and counts of "0" raised to "1", so later layouts and list entries see the
 * changed row. The SSD address is built after the version check, from the site address the net
 * state holds at that point.
 */
#include "ui/report_preparation.h"

#include "ata/grouping.h"
#include "core/text.h"
#include "flash/decode_flash_id.h"
#include "net/query_texts.h"
#include "net/service_requests.h"
#include "ui/capacity_verification.h"
#include "ui/history_label.h"
#include "usb/eject.h"

namespace zentrova::ui {

namespace {

using core::Row;

constexpr std::size_t kFeaturesWrapColumn = 65;

// Safe removal is offered only for a drive that a user can take away (see
// usb::EjectTarget); the label is hidden for any other.
void SetReportLabels(View& view, platform::Platform& platform, std::string_view letter) {
  const std::string l(letter);
  const bool removable = usb::EjectTarget(platform, letter.front()).has_value();
  view.SetLabelText(kRemoveLabel, "");
  view.SetLabelText(kRemoveLabel, removable ? "Safely Remove(" + l + ":)" : "");
  view.SetLabelVisible(kRemoveLabel, removable);
  view.SetLabelText(kReportLabel, "");
  view.SetLabelText(kReportLabel, "Report(" + l + ":)");
  view.SetLabelVisible(kReportLabel, true);
}

void TrimRowTexts(Row& row) {
  row[core::ProductString] = core::Trim(row[core::ProductString]);
  row[core::VendorString] = core::Trim(row[core::VendorString]);
  if (!row[core::PowerCycles].empty())
    row[core::FriendlyName] = core::Trim(row[core::FriendlyName]);
}

std::string CapacityText(const Row& row) {
  // LeadingInteger turns the size field into whole megabytes, shown in gigabytes with one decimal:
  // 7680 gives "7.5G".
  const long mb = ata::LeadingInteger(row[core::VolumeSizeMb]);
  return core::Format("%.1fG", static_cast<double>(mb) / 1024.0);
}

std::string PowerText(const Row& row) {
  return row[core::MaxPower].empty() ? "not support" : row[core::MaxPower] + "mA";
}

std::string AlignedText(const Row& row) {
  const std::string& offset = row[core::PartitionOffset];
  // An empty partition offset reads as misaligned; an offset "1048576" gives "1048576, Have been
  // Aligned".
  return offset.empty() ? "Misaligned" : offset + ", Have been Aligned";
}

void NoZeroCount(std::string& count) {
  // Only a count of exactly "0" changes; empty and other values stay as they are.
  if (count == "0") count = "1";
}

std::string OfflineFlashLine(const net::NetState& net, const Row& row) {
  // With the network on the line is empty, so the layouts leave it out.
  if (net.networkEnabled) return {};
  return core::FormatLabel("Flash Vendor") + flash::DecodeFlashId(row[core::FlashId]) +
         "(Open Network for more information)\r\n";
}

}  // namespace

std::string VersionNoticeText(std::string_view notice) {
  // "New version" becomes "\r\nNew version", so the notice never sticks to the OS line; an empty
  // notice or one already opened by CRLF is kept as it is.
  if (notice.empty() || notice.starts_with("\r\n")) return std::string(notice);
  return "\r\n" + std::string(notice);
}

std::size_t ReportRowIndex(std::string_view letter) {
  // Only the first character counts, so "EF" reads the row of E.
  return letter.empty() ? 0 : core::DriveTable::IndexOf(letter.front());
}

void WrapFeatures(std::string& features) {
  // Already-broken texts are left alone, which keeps a repeated report from wrapping the
  // written-back field twice. Otherwise a 70-character text becomes 65 characters, then the break
  // and an empty label, then the last 5, which lines them up under the value column.
  if (core::Contains(features, "\r\n") || features.size() <= kFeaturesWrapColumn) return;
  features.insert(kFeaturesWrapColumn, "\r\n" + core::FormatLabel(""));
}

std::optional<std::string> UsbVersionText(std::string_view code) {
  if (code == "0200" || code == "0210") return "USB2.0";
  if (code == "0300") return "USB3.0";
  if (code == "0110") return "USB1.1";
  return std::nullopt;
}

std::string TrimText(std::string_view features, std::string_view windowsVersion) {
  const bool device = core::Contains(features, "TRIM");
  const char* system = nullptr;
  // Only XP and Windows 7 names give a line, with the system side "disabled" or "enabled"; any
  // other name gives an empty text.
  if (core::Contains(windowsVersion, "XP")) {
    system = "disabled";
  } else if (core::Contains(windowsVersion, "Windows 7")) {
    system = "enabled";
  } else {
    return {};
  }
  return std::string(device ? "Device is supported" : "Device is unsupported") + ", system is " +
         system;
}

ReportInputs PrepareReport(const Services& s, std::string_view letter) {
  AppState& state = s.state;
  ReportInputs in;
  in.letter = std::string(letter);
  // The current letter is recorded even when it is empty.
  state.ui.currentLetter = in.letter;
  // Labels are set only for a real letter; an empty letter still reads row 0.
  if (!letter.empty()) {
    SetReportLabels(s.view, s.platform, letter);
    SetVerifyLabel(s, letter);
    SetHistoryLabel(s, letter);
  }

  in.rowIndex = ReportRowIndex(letter);
  Row& row = state.core.table.row(in.rowIndex);
  TrimRowTexts(row);
  in.capacityText = CapacityText(row);
  in.powerText = PowerText(row);
  in.identityQuery = net::IdentityQueryAddress(row, state.net.siteAddress);
  state.net.shortIdentityQuery = net::ShortIdentityQuery(row);
  const std::string ssdTemplate = net::SsdQueryTemplate(row);

  in.alignedText = AlignedText(row);
  WrapFeatures(row[core::AtaFeatures]);
  in.trimText = TrimText(row[core::AtaFeatures], state.ui.windowsVersion);
  // Only a known code updates the kept USB version text; an unknown code leaves the previous
  // value.
  if (auto version = UsbVersionText(row[core::UsbVersion])) state.ui.usbVersionText = *version;
  NoZeroCount(row[core::FlashCount1]);
  NoZeroCount(row[core::FlashCount2]);
  in.flashQuery = net::FlashQueryAddress(in.identityQuery, row);
  // A CD-ROM always shows "OK"; any other drive shows its boot flag field.
  in.deviceActive = row[core::DeviceClass] == "CDROM" ? "OK" : row[core::BootFlag];
  in.partitionText = row[core::FileSystem];

  net::CheckVersion({state.net, state.core, s.web}, s.platform);
  in.ssdQuery = net::SsdQueryAddress(state.net.siteAddress, ssdTemplate);
  in.offlineFlashLine = OfflineFlashLine(state.net, row);
  return in;
}

}  // namespace zentrova::ui
