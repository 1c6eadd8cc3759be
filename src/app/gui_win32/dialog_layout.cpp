/*
 * Lays out the Win32 main dialog in pixels taken from dialog units and from measured text and font
 * sizes. Start sets the list's row height, sizes the window and centres it on its monitor's work
 * area, then calls Apply. Apply places the controls from the current client size. The top strip,
 * the list and the detail row keep fixed heights, the footer's three rows are counted up from the
 * bottom edge, and the pane takes all the height in between. The footer's columns follow the
 * widths of the label texts, so a wide text widens the minimum window.
 */
#include "app/gui_win32/dialog_layout.h"

#include <algorithm>
#include <string>

#include "ui/view.h"

namespace zentrova::gui_win32 {

namespace {

// The static captions that are no control of the logic.
constexpr int kDetailCaptionId = 1101;
constexpr int kDevelopersCaptionId = 1102;

// The list shows this many entries without scrolling, as the Qt dialog's.
constexpr int kListRows = 12;
// Pixels above and below an entry's text, inside its row.
constexpr int kRowPadding = 2;

// Dialog units.
constexpr int kTemplateWidth = 307;
// Dialog units, turned into pixels by UnitsX and UnitsY, so the layout scales with the dialog's
// font.
constexpr int kMargin = 12;
constexpr int kCaptionLeft = 16;
constexpr int kCaptionTop = 2;
constexpr int kListTop = 13;
constexpr int kLabelHeight = 9;
constexpr int kRemoveLeft = 135;
constexpr int kRemoveWidth = 80;
constexpr int kReportWidth = 75;
constexpr int kDetailGap = 2;  // the list to the detail row
constexpr int kDetailCaptionWidth = 75;
constexpr int kMessageLeft = 90;
constexpr int kVerifyWidth = 77;
constexpr int kPaneGap = 1;  // the detail row to the pane
// The pane's height when the window opens, if the work area has room; kPaneMinimumHeight is its
// height at the smallest window.
constexpr int kPaneStartHeight = 200;
constexpr int kPaneMinimumHeight = 80;
constexpr int kFooterGap = 6;  // the pane to the footer's first row
// The distance between the tops of two footer rows.
constexpr int kFooterPitch = 12;
constexpr int kFooterRows = 3;
constexpr int kBottomMargin = 4;
constexpr int kFooterLeft = 135;
constexpr int kLabelSpacing = 6;  // between two labels of a footer row

// The text's width in the control's own font.
int TextWidth(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One more unit than the text's length, for the terminator that GetWindowTextW writes; the
  // measurement then uses only length units.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  HDC dc = GetDC(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  // A null answer to WM_GETFONT means no font was set on the control, so the default GUI font is
  // measured instead; the old object is selected back before the DC is released.
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// The height of the control's font's lines.
int LineHeight(HWND control) {
  HDC dc = GetDC(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return metrics.tmHeight;
}

}  // namespace

int DialogLayout::UnitsX(int units) const {
  // MapDialogRect converts with the dialog's font, so a rectangle from the origin gives the pixel
  // length as its right (or bottom) edge.
  RECT r{0, 0, units, 0};
  MapDialogRect(dialog_, &r);
  return r.right;
}

int DialogLayout::UnitsY(int units) const {
  RECT r{0, 0, 0, units};
  MapDialogRect(dialog_, &r);
  return r.bottom;
}

// The rows, and the list's border around them.
int DialogLayout::ListHeight() const {
  HWND list = GetDlgItem(dialog_, ui::kDeviceList);
  RECT window, client;
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  // The border counts both edges: a 248 px window around a 244 px client gives 4. With 20 px rows
  // that makes 12 * 20 + 4 = 244 px. The row height is the one Start set.
  const int border = (window.bottom - window.top) - (client.bottom - client.top);
  const auto row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  return kListRows * row + border;
}

DialogLayout::Footer DialogLayout::FooterColumns() const {
  const auto width = [this](int id) { return TextWidth(GetDlgItem(dialog_, id)); };
  const int spacing = UnitsX(kLabelSpacing);
  Footer f;
  f.left = UnitsX(kFooterLeft);
  // With left 200, a 70 px "Developers:" and 9 px spacing, the site starts at 279. The second
  // column starts after the wider of the first row's site and the second row's address, and right
  // is where the widest row ends.
  f.site = f.left + width(kDevelopersCaptionId) + spacing;
  f.second = std::max(f.site + width(ui::kSiteLabel), f.left + width(ui::kEmailLabel)) + spacing;
  f.right = std::max({f.second + width(ui::kUpdatesLabel), f.second + width(ui::kFeedbackLabel),
                      f.left + width(ui::kCreditLabel)});
  return f;
}

int DialogLayout::PaneTop() const {
  // The pane starts below the list, the gap, the detail row and one more gap; none of these
  // depends on the window's height.
  return UnitsY(kListTop) + ListHeight() + UnitsY(kDetailGap) + UnitsY(kLabelHeight) +
         UnitsY(kPaneGap);
}

int DialogLayout::BelowPane() const {
  // Everything from the pane's bottom edge to the client's bottom: the gap, two row pitches, one
  // label height and the bottom margin.
  return UnitsY(kFooterGap) + (kFooterRows - 1) * UnitsY(kFooterPitch) + UnitsY(kLabelHeight) +
         UnitsY(kBottomMargin);
}

SIZE DialogLayout::MinimumClient() const {
  // At least the template's width, and wide enough for the footer's widest row plus the right
  // margin.
  const int width = std::max(UnitsX(kTemplateWidth), FooterColumns().right + UnitsX(kMargin));
  return {width, PaneTop() + UnitsY(kPaneMinimumHeight) + BelowPane()};
}

SIZE DialogLayout::FrameSize() const {
  RECT window, client;
  GetWindowRect(dialog_, &window);
  GetClientRect(dialog_, &client);
  // The client rectangle starts at 0,0, so its right and bottom are its size and the difference is
  // the frame and caption.
  return {(window.right - window.left) - client.right,
          (window.bottom - window.top) - client.bottom};
}

SIZE DialogLayout::MinimumWindow() const {
  const SIZE client = MinimumClient();
  const SIZE frame = FrameSize();
  return {client.cx + frame.cx, client.cy + frame.cy};
}

void DialogLayout::Start() const {
  HWND list = GetDlgItem(dialog_, ui::kDeviceList);
  // This must come before MinimumWindow, since ListHeight reads the item height back; a 16 px line
  // gives 20 px rows.
  SendMessageW(list, LB_SETITEMHEIGHT, 0, LineHeight(list) + 2 * kRowPadding);
  const SIZE minimum = MinimumWindow();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  const int width = static_cast<int>(minimum.cx);
  const int wanted = PaneTop() + UnitsY(kPaneStartHeight) + BelowPane() + FrameSize().cy;
  // The wanted height is capped by the work area but never drops below the minimum. With a 500 px
  // minimum and 900 wanted, a 700 px area gives 700 and a 400 px area gives 500, which then
  // overhangs the area.
  const int height = std::max(static_cast<int>(minimum.cy), std::min(wanted, areaHeight));
  // The max keeps the left and top edges inside the work area when the window is larger than the
  // area.
  const int x = area.left + std::max(0, (areaWidth - width) / 2);
  const int y = area.top + std::max(0, (areaHeight - height) / 2);
  SetWindowPos(dialog_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Apply();
}

void DialogLayout::Place(int id, int x, int y, int width, int height) const {
  // Sizes below zero, which arise when the client is smaller than the fixed parts, are clamped to
  // 0.
  SetWindowPos(GetDlgItem(dialog_, id), nullptr, x, y, std::max(0, width), std::max(0, height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The list's caption and the report's two labels above the list, the list,
// and the detail row below it.
void DialogLayout::PlaceTop(int width) const {
  const int margin = UnitsX(kMargin);
  const int right = width - margin;
  const int label = UnitsY(kLabelHeight);
  const int top = UnitsY(kCaptionTop);
  const int removeLeft = UnitsX(kRemoveLeft);
  // The report label keeps to the list's right edge but never starts before the remove label ends.
  const int reportLeft = std::max(removeLeft + UnitsX(kRemoveWidth), right - UnitsX(kReportWidth));
  Place(ui::kListCaption, UnitsX(kCaptionLeft), top, removeLeft - UnitsX(kCaptionLeft), label);
  Place(ui::kRemoveLabel, removeLeft, top, UnitsX(kRemoveWidth), label);
  Place(ui::kReportLabel, reportLeft, top, UnitsX(kReportWidth), label);

  const int listTop = UnitsY(kListTop);
  // The list spans the client's width less a margin on each side.
  Place(ui::kDeviceList, margin, listTop, right - margin, ListHeight());
  const int detail = listTop + ListHeight() + UnitsY(kDetailGap);
  const int verifyLeft = right - UnitsX(kVerifyWidth);
  Place(kDetailCaptionId, margin, detail, UnitsX(kDetailCaptionWidth), label);
  // The message label fills the space from its left edge to one label spacing before the verify
  // label.
  Place(ui::kMessageLabel, UnitsX(kMessageLeft), detail,
        verifyLeft - UnitsX(kLabelSpacing) - UnitsX(kMessageLeft), label);
  Place(ui::kVerifyLabel, verifyLeft, detail, UnitsX(kVerifyWidth), label);
}

// Three rows: "Developers:", the site and "Check for updates"; the address
// and "Feedback?"; the credit line.
void DialogLayout::PlaceFooter(const Footer& f, int height) const {
  const auto width = [this](int id) { return TextWidth(GetDlgItem(dialog_, id)) + 1; };
  const int label = UnitsY(kLabelHeight);
  const int pitch = UnitsY(kFooterPitch);
  // The first row is counted up from the client's bottom: the bottom margin, one label and two
  // pitches, so the footer keeps to the bottom edge.
  const int first = height - UnitsY(kBottomMargin) - label - (kFooterRows - 1) * pitch;
  Place(kDevelopersCaptionId, f.left, first, width(kDevelopersCaptionId), label);
  Place(ui::kSiteLabel, f.site, first, width(ui::kSiteLabel), label);
  Place(ui::kUpdatesLabel, f.second, first, width(ui::kUpdatesLabel), label);
  Place(ui::kEmailLabel, f.left, first + pitch, width(ui::kEmailLabel), label);
  Place(ui::kFeedbackLabel, f.second, first + pitch, width(ui::kFeedbackLabel), label);
  Place(ui::kCreditLabel, f.left, first + 2 * pitch, width(ui::kCreditLabel), label);
}

void DialogLayout::Apply() const {
  RECT client;
  GetClientRect(dialog_, &client);
  PlaceTop(client.right);
  const int margin = UnitsX(kMargin);
  const int paneTop = PaneTop();
  // The pane takes whatever height lies between PaneTop and BelowPane; on a too-short client that
  // height is negative and Place clamps it to 0.
  Place(ui::kPane, margin, paneTop, client.right - 2 * margin,
        client.bottom - BelowPane() - paneTop);
  PlaceFooter(FooterColumns(), client.bottom);
  // The whole client is erased and repainted so no old pixels stay where the controls were before
  // they moved.
  InvalidateRect(dialog_, nullptr, TRUE);
}

}  // namespace zentrova::gui_win32
