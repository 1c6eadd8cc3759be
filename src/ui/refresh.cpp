/*
 * Brings the drive table in line with the drives present and rebuilds the device list. A full
 * refresh rescans, groups the ATA rows, walks the USB devices and matches their records to rows. A
 * removal refresh only empties the rows of the departed letter and of its sibling partitions. Both
 * prune rows whose letters have vanished, rebuild the list entries and their marks in letter
 * order, and show the first entry's report or the no-device text. A full refresh also records
 * health history. The scan can set the abandoned flag, which ends the refresh before any list
 * work.
 */
#include "ui/refresh.h"

#include "ata/grouping.h"
#include "core/text.h"
#include "sysinfo/windows_version.h"
#include "ui/drive_kind.h"
#include "ui/health.h"
#include "ui/health_history.h"
#include "ui/report.h"
#include "ui/scan_steps.h"
#include "ui/usb_matching.h"
#include "usb/usb_walk.h"

namespace zentrova::ui {

namespace {

constexpr std::string_view kNoDevice = "Please insert a removable storage device!";
constexpr std::string_view kRule = "--------------------------------------\r\n";

// An empty letter or an arrival leads to a full rescan; any other action with a letter only drops
// rows.
bool IsFullRefresh(std::string_view letter, std::string_view action) {
  return letter.empty() || action == "ADD";
}

// Rows whose letter is no longer among the logical drives are emptied.
void PruneVanishedDrives(core::CoreState& core, platform::Storage& storage) {
  const std::vector<std::string> strings = storage.LogicalDriveStrings();
  if (strings.empty()) return;  // the listing failed: nothing is pruned
  std::string joined;
  for (const std::string& root : strings) joined += root;
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const std::string& letter = core.table.row(i)[core::DriveLetter];
    // The roots are joined into one text such as "C:\D:\", so a single substring test for "X:"
    // covers every root at once.
    if (core::Contains(joined, letter + ":")) continue;
    core.DebugLog(core::Format("Removed from LogicalDriveStrings: %s\r\n", letter.c_str()));
    core.table.EmptyRow(i);
  }
}

std::string DeviceKey(const core::Row& row) { return row[core::FlashId] + row[core::SerialNumber]; }

// The rows of the letter, and then every row of the same device (same
// flash ID and serial number: the other partitions of one flash disk).
void RemoveDevice(core::CoreState& core, std::string_view letter) {
  // The key holds the flash ID plus serial of the last row with the letter. It stays empty when no
  // row had the letter or both fields were empty, and the second pass is then skipped, so rows
  // with empty keys elsewhere are not emptied together.
  std::string key;
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    if (core.table.row(i)[core::DriveLetter] != letter) continue;
    key = DeviceKey(core.table.row(i));
    core.table.EmptyRow(i);
    core.DebugLog(core::Format("Removed from Global: %s\r\n", std::string(letter).c_str()));
  }
  if (key.empty()) return;
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    if (DeviceKey(core.table.row(i)) != key) continue;
    core.DebugLog(
        core::Format("Removed from Global: %s\r\n", core.table.row(i)[core::DriveLetter].c_str()));
    core.table.EmptyRow(i);
  }
}

void ScanAndComplete(const Services& s) {
  AppState& state = s.state;
  ScanDrives(state, s.platform);
  // The dialog was closed during the scan: grouping and USB matching are skipped.
  if (state.core.abandoned) return;
  ata::GroupDriveRows(state.core.table, s.platform);
  const std::vector<std::string> records =
      usb::WalkUsbDevices(state.usb, s.platform, state.core.diagnostics);
  MatchUsbRecords(state.core.table, records);
}

HealthBadge BadgeOf(const AppState& state, std::size_t index) {
  const auto health = HealthOf(state, index);
  // A drive without health data gets no badge; only the kGood verdict gives kGood.
  if (!health) return HealthBadge::kNone;
  switch (health->assessment.verdict) {
    case Verdict::kBad:
      return HealthBadge::kBad;
    case Verdict::kCaution:
      return HealthBadge::kCaution;
    case Verdict::kGood:
      break;
  }
  return HealthBadge::kGood;
}

void FillList(const Services& s) {
  UiState& ui = s.state.ui;
  ui.listEntries.clear();
  ui.listMarks.clear();
  // Letters A to Z are walked through their fixed rows, so the list is always in letter order.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::size_t index = core::DriveTable::IndexOf(letter);
    core::Row& row = s.state.core.table.row(index);
    if (!core::DriveTable::InUse(row)) continue;
    // A missing friendly name is built from vendor and product and written back into the row, then
    // trimmed, so this entry and later reports read the same name.
    if (row[core::FriendlyName].empty()) {
      row[core::FriendlyName] = row[core::VendorString] + " " + row[core::ProductString];
    }
    row[core::FriendlyName] = core::Trim(row[core::FriendlyName]);
    const double mb = ata::GetVolumeTotalMb(s.platform, row[core::DriveLetter] + ":");
    ui.listEntries.push_back(ListEntry(row, mb));
    s.view.AddListEntry(ui.listEntries.back());
    ui.listMarks.push_back({.kind = KindOfDrive(s.state, index),
                            .enclosure = IsInEnclosure(s.state, index),
                            .health = BadgeOf(s.state, index)});
    // The index of the entry just added, which is also its position in listMarks.
    s.view.SetListEntryMarks(static_cast<int>(ui.listEntries.size() - 1), ui.listMarks.back());
  }
}

void WriteGlobalInfo(const core::CoreState& core) {
  // Only with the debug switch: each in-use row is dumped with its fields comma-separated, between
  // two rule lines.
  if (!core.switches.debug) return;
  std::string text = "Global INFO:\r\n" + std::string(kRule);
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const core::Row& row = core.table.row(i);
    if (!core::DriveTable::InUse(row)) continue;
    for (const std::string& field : row) text += field + ",";
    text += "\r\n";
  }
  text += kRule;
  core.DebugLog(text);
}

}  // namespace

std::string ListEntry(const core::Row& row, double volumeTotalMb) {
  std::string entry = "[" + row[core::DriveLetter] + ":\\] " + row[core::FriendlyName];
  // A non-empty power-cycle count adds "_SSD". For example, letter E, name "X" and 7680 MB give
  // "[E:\] X [7.5G]".
  if (!row[core::PowerCycles].empty()) entry += "_SSD";
  if (row[core::DeviceClass] == "CDROM") entry += "_CDROM";
  return entry + " [" + core::Format("%.1fG", volumeTotalMb / 1024.0) + "]";
}

void RefreshDeviceList(const Services& s, std::string_view letter, std::string_view action) {
  AppState& state = s.state;
  // The Windows version name is looked up once and then kept in the UI state.
  if (state.ui.windowsVersion.empty()) {
    state.ui.windowsVersion = sysinfo::GetWindowsVersionName(s.platform);
  }
  state.core.statusLog.Empty();
  PruneVanishedDrives(state.core, s.platform);
  s.view.SetLabelVisible(kRemoveLabel, false);
  s.view.SetLabelVisible(kReportLabel, false);
  s.view.SetLabelVisible(kVerifyLabel, false);
  // The history label is only touched when a history service exists.
  if (s.history) s.view.SetLabelVisible(kHistoryLabel, false);
  s.view.ClearList();

  if (IsFullRefresh(letter, action)) {
    ScanAndComplete(s);
  } else {
    RemoveDevice(state.core, letter);
  }
  // The user has closed the dialog: nothing is left to show.
  if (state.core.abandoned) return;

  FillList(s);
  // History is recorded only on a full refresh, after the list has been filled.
  if (IsFullRefresh(letter, action)) RecordHistory(s);
  const std::vector<std::string>& entries = state.ui.listEntries;
  s.view.SelectListEntry(0);
  s.view.SetLabelText(kListCaption, core::Format("Local devices list(%zu):", entries.size()));
  s.view.Repaint();
  if (entries.empty()) {
    s.view.ShowPaneText(std::string(kNoDevice));
  } else {
    // Each entry begins "[E:\]", so substr(1, 1) takes the letter of the first entry.
    ShowDriveReport(s, entries.front().substr(1, 1), action);
  }
  WriteGlobalInfo(state.core);
}

}  // namespace zentrova::ui
