/*
 * Carries out the dialog's smaller commands for the view: opening addresses taken from links and
 * labels, copying the current report, ejecting the selected drive and forcing a full rescan. Every
 * address opened here passes through SafeAddress first, so an address it rejects opens nothing.
 * ClickLabel is the dispatcher. It maps a control id to an address, built either from the maker
 * site in the network state or from the fixed texts. Otherwise it hands off to the removal,
 * verification, history or refresh command.
 */
#include "ui/commands.h"

#include "core/text.h"
#include "net/site_address.h"
#include "ui/capacity_verification.h"
#include "ui/dialog_texts.h"
#include "ui/history_label.h"
#include "ui/refresh.h"
#include "ui/report_links.h"
#include "usb/eject.h"

namespace zentrova::ui {

namespace {

// The view only ever receives the address SafeAddress returns; when SafeAddress gives no value,
// nothing is opened.
void Open(View& view, const std::string& address) {
  if (auto safe = SafeAddress(address)) view.OpenAddress(*safe);
}

// Appends the path to the maker site held in the network state, so these labels follow the site
// the state currently names; site S with "/?Zentrova" gives "S/?Zentrova".
std::string MakerPage(const Services& s, std::string_view path) {
  return s.state.net.makerSite + std::string(path);
}

}  // namespace

void CopyReportToClipboard(AppState& state, View& view) {
  const std::string report = state.ui.currentReport.Get();
  view.CopyToClipboard(report);
  view.ShowMessageBox(
      core::Format("Has been copied to the clipboard(%zu character)!", report.size()), "",
      MessageIcon::kInformation);
}

void ClickLink(const Services& s, const std::string& linkText) {
  // The wait cursor covers both the lookup and the opening; an empty address from LinkAddress
  // opens nothing but still clears the cursor.
  s.view.SetWaitCursor(true);
  const std::string address = LinkAddress(linkText, s.state.net.makerSite);
  if (!address.empty()) Open(s.view, address);
  s.view.SetWaitCursor(false);
}

void ClickLabel(const Services& s, int controlId) {
  switch (controlId) {
    case kSiteLabel:
      return Open(s.view, MakerPage(s, "/?Zentrova"));
    case kCreditLabel:
    case kUpdatesLabel:
      return Open(s.view, std::string(kCreditPageAddress));
    case kEmailLabel:
      return Open(s.view, "mailto:" + std::string(kContactAddress));
    case kFeedbackLabel:
      return Open(s.view, std::string(kForumSite) + "/forum-31-1.html");
    case kRemoveLabel:
      return SafelyRemoveCurrentDrive(s);
    case kReportLabel:
      return Open(s.view, net::ReportPageAddress(s.state.net));
    case kVerifyLabel:
      return AskToVerifyCapacity(s);
    case kHistoryLabel:
      return ShowHistoryOfCurrentDrive(s);
    case kListCaption:
      return ForceRefresh(s);
    case kAlignToolLabel:
      return Open(s.view, MakerPage(s, "/tools/others/duiqi.html"));
    default:
      return;
  }
}

void ForceRefresh(const Services& s) {
  AppState& state = s.state;
  state.core.DebugLog("Force Refesh USB Devices.\r\n");
  state.net.versionNotice.clear();
  // Empties every row before the rescan, so RefreshDeviceList rebuilds the list from nothing; the
  // empty letter and action ask it for a full refresh.
  for (std::size_t i = 0; i < core::kRowCount; ++i) state.core.table.EmptyRow(i);
  RefreshDeviceList(s, "", "");
  s.view.SetLabelText(kMessageLabel, "");
  s.view.SetLabelText(kMessageLabel, "Local devices to force a refresh!");
}

void SafelyRemoveCurrentDrive(const Services& s) {
  const std::string& letter = s.state.ui.currentLetter;
  // An empty current letter is passed on as the null character rather than skipping the attempt;
  // any result other than kEjected ends in the warning.
  const char drive = letter.empty() ? '\0' : letter.front();
  if (usb::EjectDrive(s.platform, drive, s.state.core.diagnostics) == usb::kEjected) {
    s.view.DriveEjected(drive);
    return;
  }
  s.view.ShowMessageBox("Remove failed! Manually remove!", "", MessageIcon::kWarning);
}

}  // namespace zentrova::ui
