/*
 * Turns the view's calls into changes to the dialog's controls, and the dialog's messages into
 * calls on the actions the logic has set. The logic's 8-bit texts pass through FromGbk before they
 * reach a control. entries_ keeps the list's strings by row, so a selected row's index gives back
 * the exact string. links_ keeps the pane's marked ranges, so a click's character position gives
 * back the link's 8-bit text. The constructor fills in captions, fonts, tooltip, menu and icons
 * before layout_.Start sizes the window, and the destructor releases the fonts, brush, icons and
 * device registration.
 */
#include "app/gui_win32/main_window.h"

#include <commctrl.h>
#include <dbt.h>
#include <richedit.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "app/gui_win32/control_text.h"
#include "ui/dialog_texts.h"
#include "ui/report_links.h"

namespace zentrova::gui_win32 {

namespace {

// The static captions that are no control of the logic.
constexpr int kDetailCaptionId = 1101;
constexpr int kDevelopersCaptionId = 1102;
// The About entry of the system menu (system command IDs are multiples of 16).
constexpr UINT kAboutCommand = 0x0010;

// Used three ways: for the pane's marked links, for the device list's text, and for the labels
// IsLinkLabel names.
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Point sizes, which MakeFont turns into pixels for the screen's DPI.
constexpr int kPaneFontPoints = 9;
constexpr int kSmallFontPoints = 8;

// The labels whose texts set the footer's columns.
bool IsFooterLabel(int id) {
  // SetLabelText lays the dialog out again for these labels, because the footer's column widths
  // follow their texts.
  return id == kDevelopersCaptionId || id == ui::kSiteLabel || id == ui::kUpdatesLabel ||
         id == ui::kEmailLabel || id == ui::kFeedbackLabel || id == ui::kCreditLabel;
}

// WM_CTLCOLORSTATIC draws only these static labels in the link colour; every other static keeps
// the default colours.
bool IsLinkLabel(int id) {
  return id == ui::kMessageLabel || id == ui::kRemoveLabel || id == ui::kReportLabel ||
         id == ui::kVerifyLabel;
}

// Only these addresses ever reach the system's opener.
bool IsSafeAddress(const std::string& address) {
  return address.starts_with("http://") || address.starts_with("https://") ||
         address.starts_with("mailto:");
}

// The negative height asks for the character height rather than the cell height. At 96 DPI, 9
// points gives MulDiv(9, 96, 72) = 12, so the font is asked for at -12.
HFONT MakeFont(HWND window, int points, const wchar_t* face, DWORD pitch) {
  HDC dc = GetDC(window);
  const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(window, dc);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face);
}

// The length in the pane's characters of the 8-bit text's first `bytes`.
LONG PaneLength(const std::string& text, std::size_t bytes) {
  // The byte offset is not used as it stands: the prefix itself is converted and then measured,
  // because the 8-bit text's characters need not be one byte each.
  return static_cast<LONG>(AsRichEditText(FromGbk(text.substr(0, bytes))).size());
}

}  // namespace

// The footer labels get their texts and the small font before layout_.Start runs, since the layout
// sizes each footer label by its text.
MainWindow::MainWindow(HWND dialog, const std::string& makerSite)
    : dialog_(dialog), layout_(dialog) {
  SetWindowTextW(dialog_, FromUtf8(ui::kDialogCaption).c_str());
  white_ = CreateSolidBrush(kWhite);
  paneFont_ = MakeFont(dialog_, kPaneFontPoints, L"Courier New", FIXED_PITCH | FF_MODERN);
  smallFont_ = MakeFont(dialog_, kSmallFontPoints, L"Tahoma", VARIABLE_PITCH | FF_SWISS);

  SetDlgItemTextW(dialog_, ui::kListCaption, FromUtf8(ui::kInitialListCaption).c_str());
  SetDlgItemTextW(dialog_, kDetailCaptionId, FromUtf8(ui::kDetailCaption).c_str());
  SetDlgItemTextW(dialog_, kDevelopersCaptionId, FromUtf8(ui::kDevelopersCaption).c_str());
  const std::string host = makerSite.substr(makerSite.find("://") + 3);
  SetDlgItemTextW(dialog_, ui::kSiteLabel, FromUtf8(host).c_str());
  SetDlgItemTextW(dialog_, ui::kUpdatesLabel, FromUtf8(ui::kUpdatesText).c_str());
  SetDlgItemTextW(dialog_, ui::kEmailLabel,
                  (L"Email:    " + FromUtf8(ui::kContactAddress)).c_str());
  SetDlgItemTextW(dialog_, ui::kFeedbackLabel, FromUtf8(ui::kFeedbackText).c_str());
  SetDlgItemTextW(dialog_, ui::kCreditLabel, FromUtf8(ui::kCreditLine).c_str());
  // These are the same six labels IsFooterLabel names. FALSE in the message skips an immediate
  // redraw.
  for (int id : {kDevelopersCaptionId, int{ui::kSiteLabel}, int{ui::kUpdatesLabel},
                 int{ui::kEmailLabel}, int{ui::kFeedbackLabel}, int{ui::kCreditLabel}}) {
    SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(smallFont_), FALSE);
  }

  HWND pane = Control(ui::kPane);
  SendMessageW(pane, WM_SETFONT, reinterpret_cast<WPARAM>(paneFont_), FALSE);
  // The pane sends EN_LINK notifications, which Handle turns into link clicks. Other notification
  // bits are left off.
  SendMessageW(pane, EM_SETEVENTMASK, 0, ENM_LINK);
  // With detection off, only the ranges that ShowReport marks become links, so every link click
  // has an entry in links_.
  SendMessageW(pane, EM_AUTOURLDETECT, FALSE, 0);
  SendMessageW(pane, EM_SETBKGNDCOLOR, 0, kWhite);

  AddTooltip(ui::kListCaption, FromUtf8(ui::kListCaptionTip));
  AddAboutToSystemMenu();
  SetIcons();
  RegisterForDevices();
  layout_.Start();
}

// Each handle that failed to be created stays null. The icon and notification handles are checked
// before release.
MainWindow::~MainWindow() {
  if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
  DeleteObject(paneFont_);
  DeleteObject(smallFont_);
  DeleteObject(white_);
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

// The title bar's and the task bar's icon (small), and Alt+Tab's (big),
// each from the icon's nearest size.
void MainWindow::SetIcons() {
  // If an icon fails to load, its handle stays null and WM_SETICON is skipped for it.
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto load = [instance](int metricX, int metricY) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                         GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                         LR_DEFAULTCOLOR));
  };
  bigIcon_ = load(SM_CXICON, SM_CYICON);
  smallIcon_ = load(SM_CXSMICON, SM_CYSMICON);
  if (bigIcon_) SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  if (smallIcon_) {
    SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }
}

// The tooltip window is owned by the dialog. TTF_IDISHWND makes uId the control's handle, and
// TTF_SUBCLASS lets the tooltip see the control's mouse messages without relaying them.
void MainWindow::AddTooltip(int controlId, const std::wstring& text) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr, nullptr, nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog_;
  tool.uId = reinterpret_cast<UINT_PTR>(Control(controlId));
  std::wstring copy = text;  // the control copies the text
  tool.lpszText = copy.data();
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A separator, then the entry. WM_SYSCOMMAND masks the low four bits before comparing with
// kAboutCommand.
void MainWindow::AddAboutToSystemMenu() {
  HMENU menu = GetSystemMenu(dialog_, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kAboutCommand, FromUtf8(ui::kAboutMenuText).c_str());
}

// Volume arrivals and removals come to every top-level window; the
// registration adds the arrivals and removals of every device interface.
void MainWindow::RegisterForDevices() {
  // The handle is stored so the destructor can unregister it. On failure it stays null and the
  // destructor skips it.
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  deviceNotification_ = RegisterDeviceNotificationW(
      dialog_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

// The list and entries_ are emptied together, so row indexes keep matching.
void MainWindow::ClearList() {
  SendMessageW(Control(ui::kDeviceList), LB_RESETCONTENT, 0, 0);
  entries_.clear();
}

// entries_ keeps the original 8-bit string at the row's index. A selection therefore reports what
// the logic sent, not the control's converted text.
void MainWindow::AddListEntry(const std::string& entry) {
  SendMessageW(Control(ui::kDeviceList), LB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(FromGbk(entry).c_str()));
  entries_.push_back(entry);
}

// LB_SETCURSEL raises no LBN_SELCHANGE: this is no selection of the user's.
void MainWindow::SelectListEntry(int index) {
  // An index outside entries_ (for example -1) is ignored, and the selection stays as it was.
  if (index >= 0 && index < static_cast<int>(entries_.size())) {
    SendMessageW(Control(ui::kDeviceList), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void MainWindow::SetLabelText(int controlId, const std::string& text) {
  SetDlgItemTextW(dialog_, controlId, FromGbk(text).c_str());
  // A footer label is placed again by the layout instead of being invalidated here.
  if (IsFooterLabel(controlId)) return layout_.Apply();
  // Emptying a label repaints what lay under it.
  RECT area;
  // GetWindowRect gives screen coordinates. Mapping the rectangle's two corner points moves it
  // into the dialog's client coordinates before it is invalidated and erased.
  GetWindowRect(Control(controlId), &area);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(dialog_, &area, TRUE);
}

void MainWindow::SetLabelVisible(int controlId, bool visible) {
  ShowWindow(Control(controlId), visible ? SW_SHOW : SW_HIDE);
}

void MainWindow::SetPaneText(const std::wstring& text) {
  // Cleared so that text shown without links (ShowPaneText, ShowStatusLog) leaves no old ranges
  // for OnLinkClick to match.
  links_.clear();
  HWND pane = Control(ui::kPane);
  // ST_DEFAULT replaces the whole text. 1200 is the UTF-16 code page, so the wide string is taken
  // as it is.
  SETTEXTEX how{ST_DEFAULT, 1200};  // UTF-16
  SendMessageW(pane, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>(text.c_str()));
}

// The format is set on the selection, so each call moves the pane's selection. ShowReport puts it
// back at the start once all links are marked.
void MainWindow::MarkLink(LONG first, LONG end) {
  HWND pane = Control(ui::kPane);
  CHARRANGE range{first, end};
  SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // The mask names three attributes. The effects switch on link and underline, and the colour
  // comes from crTextColor.
  format.dwMask = CFM_LINK | CFM_COLOR | CFM_UNDERLINE;
  format.dwEffects = CFE_LINK | CFE_UNDERLINE;
  format.crTextColor = kLinkColor;
  SendMessageW(pane, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// The report with the logic's links and every address in it marked; a
// link that overlaps an earlier one is left plain.
void MainWindow::ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links) {
  // The offsets are byte positions in the 8-bit text. For example, after sorting, ranges [0,10)
  // and [5,15) mark only the first: at becomes 10, and 5 < 10 skips the second.
  std::vector<ui::LinkRange> all = links;
  for (const ui::LinkRange& r : ui::FindAddressRanges(text)) all.push_back(r);
  // std::sort is not stable, so when two ranges share a start, which of them is marked is not
  // fixed.
  std::sort(all.begin(), all.end(),
            [](const ui::LinkRange& a, const ui::LinkRange& b) { return a.start < b.start; });
  // Redraw is off while the text is replaced and each link is selected and formatted, so the steps
  // are not painted one by one.
  SendMessageW(Control(ui::kPane), WM_SETREDRAW, FALSE, 0);
  // SetPaneText empties links_. The marked links are gathered apart and stored only after every
  // range is done.
  SetPaneText(FromGbk(text));
  std::size_t at = 0;
  std::vector<PaneLink> marked;
  for (const ui::LinkRange& r : all) {
    // A range that starts inside an earlier marked one, or that runs past the text's end, is
    // skipped.
    if (r.start < at || r.start + r.length > text.size()) continue;
    const LONG first = PaneLength(text, r.start);
    const LONG end = PaneLength(text, r.start + r.length);
    MarkLink(first, end);
    marked.push_back({first, end, text.substr(r.start, r.length)});
    at = r.start + r.length;
  }
  links_ = std::move(marked);
  // Puts the caret at the start, so the last link's selection does not stay highlighted.
  CHARRANGE top{0, 0};
  SendMessageW(Control(ui::kPane), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&top));
  SendMessageW(Control(ui::kPane), WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bars belong to it, and would stay unpainted
  // until the pane scrolled.
  RedrawWindow(Control(ui::kPane), nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// No ranges are marked, and SetPaneText has already emptied links_, so this text has no links.
void MainWindow::ShowPaneText(const std::string& text) { SetPaneText(FromGbk(text)); }

void MainWindow::ShowStatusLog(const std::string& log) {
  ShowPaneText(log);
  // Scrolls to the bottom so the newest lines of the log show.
  SendMessageW(Control(ui::kPane), WM_VSCROLL, SB_BOTTOM, 0);
}

void MainWindow::ShowProgress(const std::string& text) {
  // The title is rebuilt from the caption every time, so progress texts never pile up. "3/10"
  // gives "caption - 3/10", and an empty text gives back the bare caption.
  std::wstring title = FromUtf8(ui::kDialogCaption);
  if (!text.empty()) title += L" - " + FromUtf8(text);
  SetWindowTextW(dialog_, title.c_str());
}

// The box's own message loop keeps the dialog and its queued changes going.
void MainWindow::ShowMessageBox(const std::string& text, const std::string& caption,
                                ui::MessageIcon icon) {
  const UINT style =
      MB_OK | (icon == ui::MessageIcon::kWarning ? MB_ICONWARNING : MB_ICONINFORMATION);
  MessageBoxW(dialog_, FromGbk(text).c_str(), FromGbk(caption).c_str(), style);
}

// Modal on the dialog's thread only: the worker has gone on, and the answer
// reaches it as a request of its own.
void MainWindow::AskQuestion(const std::string& text, const std::string& caption, int questionId) {
  const int answer = MessageBoxW(dialog_, FromGbk(text).c_str(), FromGbk(caption).c_str(),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // After WM_DESTROY has set empty actions, an answer is dropped.
  if (actions_.answerQuestion) actions_.answerQuestion(questionId, answer == IDYES);
}

void MainWindow::ShowAbout() {
  const std::wstring text = FromUtf8(ui::kAboutVersion) + L"\n" + FromUtf8(ui::kAboutNotice) +
                            L"\n\nZentrova:\n" + FromUtf8(ui::kCreditPageAddress);
  MessageBoxW(dialog_, text.c_str(), FromUtf8(ui::kAboutCaption).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

void MainWindow::CopyToClipboard(const std::string& text) {
  const std::wstring wide = FromGbk(text);
  // The size includes the terminating null. Five characters take (5 + 1) * 2 = 12 bytes.
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (!OpenClipboard(dialog_)) return;
  EmptyClipboard();
  // The clipboard takes movable memory. Once SetClipboardData succeeds, the system owns the block;
  // if it fails, the block is freed here.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

void MainWindow::OpenAddress(const std::string& address) {
  // A refused address is dropped with no message.
  if (!IsSafeAddress(address)) return;
  ShellExecuteW(dialog_, L"open", FromGbk(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::SetWaitCursor(bool on) {
  // Remembered so that WM_SETCURSOR keeps the wait cursor; otherwise the next mouse move would
  // bring back the usual cursor.
  waitCursor_ = on;
  SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::Repaint() {
  RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::OnCommand(int id, int code) {
  if (id == ui::kDeviceList && code == LBN_SELCHANGE) {
    // LB_GETCURSEL returns LB_ERR (-1) when no row is selected, and the check below discards that.
    const LRESULT index = SendMessageW(Control(ui::kDeviceList), LB_GETCURSEL, 0, 0);
    if (index >= 0 && static_cast<std::size_t>(index) < entries_.size() && actions_.selectEntry) {
      actions_.selectEntry(entries_[static_cast<std::size_t>(index)]);
    }
    return;
  }
  // Only clicks on these labels reach the logic, and only as a notification of STN_CLICKED.
  const bool label = (id >= ui::kCreditLabel && id <= ui::kListCaption) || id == ui::kVerifyLabel;
  if (code == STN_CLICKED && label && actions_.clickLabel) {
    actions_.clickLabel(id);
  }
}

// Marked links never overlap, so at most one range holds the position, and the first match settles
// it.
void MainWindow::OnLinkClick(LONG at) {
  for (const PaneLink& link : links_) {
    if (at >= link.first && at < link.end) {
      if (actions_.clickLink) actions_.clickLink(link.text);
      return;
    }
  }
}

void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
  // With no handler set, as for a machine file, the change is dropped; Handle still treats the
  // message as handled.
  if (!actions_.deviceChanged) return;
  ui::DeviceChange change{.eventCode = static_cast<std::uint32_t>(event)};
  // The data can be null for some events; then only the event code is passed on. Unit mask and
  // flags are read only for volume events.
  if (const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data)) {
    change.deviceType = header->dbch_devicetype;
    if (header->dbch_devicetype == DBT_DEVTYP_VOLUME) {
      const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data);
      change.unitMask = volume->dbcv_unitmask;
      change.flags = volume->dbcv_flags;
    }
  }
  actions_.deviceChanged(change);
}

bool MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      // Returning false lets the dialog's default handling still see the command.
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == ui::kPane && header->code == EN_LINK) {
        const auto* link = reinterpret_cast<const ENLINK*>(lParam);
        // EN_LINK also arrives for mouse moves and button presses. Acting only on button-up gives
        // one call per click.
        if (link->msg == WM_LBUTTONUP) OnLinkClick(link->chrg.cpMin);
      }
      return false;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == Control(ui::kPane) && actions_.rightClickPane) {
        actions_.rightClickPane();
        result = TRUE;
        return true;
      }
      return false;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command, so they are masked before the
      // comparison.
      if ((wParam & 0xFFF0) == kAboutCommand) {
        ShowAbout();
        result = TRUE;
        return true;
      }
      return false;
    case WM_SIZE:
      // A minimized window has a zero-sized client area, so it is not laid out then.
      if (wParam != SIZE_MINIMIZED) layout_.Apply();
      return false;
    case WM_GETMINMAXINFO: {
      const SIZE minimum = layout_.MinimumWindow();
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {minimum.cx, minimum.cy};
      result = 0;
      return true;
    }
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam, lParam);
      result = TRUE;
      // Handled whether or not the logic listens for device changes.
      return true;
    case WM_SETCURSOR:
      // Without the wait cursor, the default handling sets the usual cursor.
      if (!waitCursor_) return false;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      result = TRUE;
      return true;
    case WM_CTLCOLORLISTBOX:
      SetTextColor(reinterpret_cast<HDC>(wParam), kLinkColor);
      SetBkColor(reinterpret_cast<HDC>(wParam), kWhite);
      // white_ belongs to the window and is deleted in the destructor, not after each message.
      result = reinterpret_cast<INT_PTR>(white_);
      return true;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // Labels that are not links keep the default colours.
      if (!IsLinkLabel(id)) return false;
      SetTextColor(reinterpret_cast<HDC>(wParam), kLinkColor);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // The text is drawn transparently over the system's button-face brush. That brush is a
      // system brush and is never deleted.
      result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zentrova::gui_win32
