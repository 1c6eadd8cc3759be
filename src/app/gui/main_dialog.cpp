/*
 * The main dialog. Widgets sit at fixed positions in dialog units, each recorded with an anchor so
 * resizeEvent can stretch or move it from its base rectangle. User actions go out through the
 * actions_ callbacks, and the logic fills the list, labels and report pane through the display
 * methods. GBK texts are decoded only for display: the raw bytes stay in the items and in
 * paneLinks_, so callbacks hand back what the logic gave. updatingList_ keeps the dialog's own
 * list changes from firing selections.
 */
#include "app/gui/main_dialog.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "app/gui/artwork.h"
#include "app/gui/history_window.h"
#include "service/gbk_decode.h"
#include "ui/dialog_texts.h"
#include "ui/report_links.h"

namespace zentrova::gui {

namespace {

// Dialog units of the original layout, scaled to pixels.
constexpr int kUnitX = 2;
// One dialog unit is two pixels in each direction.
constexpr int kUnitY = 2;
// The dialog's own layout, and the elevation bar below it.
constexpr int kElevationBarHeight = 40;

// Every Units rectangle starts below this menu strip.
constexpr int kMenuHeight = 24;
// The list shows this many entries without scrolling.
constexpr int kListRows = 12;

// Units(12, 13, 281, 53) gives QRect(24, 50, 562, 106).
QRect Units(int x, int y, int w, int h) {
  return QRect(x * kUnitX, y * kUnitY + kMenuHeight, w * kUnitX, h * kUnitY);
}

// The height of a list that shows `rows` entries of its font.
int ListHeight(const QListWidget& list, int rows) {
  // With a line spacing of 15 and a frame of 1, 12 rows need 12 × 17 + 2 + 2 = 208 pixels.
  return rows * (list.fontMetrics().lineSpacing() + 2) + 2 * list.frameWidth() + 2;
}

// Decode is for the system's GBK bytes. Std is for the program's own UTF-8 texts.
QString Decode(std::string_view text) { return QString::fromStdString(service::GbkToUtf8(text)); }

QString Std(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

QFont PaneFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamilies({"Courier New", "DejaVu Sans Mono", "Liberation Mono", "monospace"});
  font.setPointSize(9);
  return font;
}

}  // namespace

MainDialog::MainDialog(std::string makerSite, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Std(ui::kDialogCaption));
  setWindowIcon(AppIcon());
  setSizeGripEnabled(true);
  Place(BuildMenu(), QRect(0, 0, 307 * kUnitX, kMenuHeight), Anchor::kStretchX);

  list_ = new QListWidget(this);
  const QRect listUnits = Units(12, 13, 281, 53);
  // When the font needs more height than the layout's 106 pixels for twelve rows, the list grows,
  // and listExtra_ moves everything below it down by the same amount.
  listExtra_ = std::max(0, ListHeight(*list_, kListRows) - listUnits.height());
  Place(list_, listUnits.adjusted(0, 0, 0, listExtra_), Anchor::kStretchX);
  list_->setStyleSheet("QListWidget { color: rgb(0,0,255); background: white; }");
  // The kind and health icons fit the text's line: a row is no taller
  // with them.
  const int iconSide = list_->fontMetrics().height();
  list_->setIconSize(QSize(iconSide, iconSide));
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Rows set by ClearList or SelectListEntry, and the -1 of an emptied list, are not reported as
    // the user's choice.
    if (updatingList_ || row < 0 || !actions_.selectEntry) return;
    // The raw entry bytes kept in UserRole go to the logic, not the decoded text shown.
    actions_.selectEntry(list_->item(row)->data(Qt::UserRole).toByteArray().toStdString());
  });

  ClickableLabel* caption =
      AddLabel(ui::kListCaption, Std(ui::kInitialListCaption), Units(16, 2, 100, 9), false);
  caption->setToolTip(Std(ui::kListCaptionTip));
  caption->setStyleSheet("QToolTip { color: rgb(0,0,255); background: white; }");
  auto* detail = new QLabel(Std(ui::kDetailCaption), this);
  Place(detail, Units(12, 68, 75, 9).translated(0, listExtra_), Anchor::kFixed);
  // The message label is clickable but keeps the arrow cursor.
  AddLabel(ui::kMessageLabel, "", Units(90, 69, 124, 9).translated(0, listExtra_), true)
      ->setCursor(Qt::ArrowCursor);
  // The verify, history, remove and report labels start hidden until the logic shows them.
  AddLabel(ui::kVerifyLabel, "", Units(216, 69, 77, 9).translated(0, listExtra_), true)->hide();
  // "History(C:)", at the end of the message line.
  AddLabel(ui::kHistoryLabel, "", Units(170, 69, 44, 9).translated(0, listExtra_), true)->hide();
  AddLabel(ui::kRemoveLabel, "", Units(135, 2, 80, 9), true)->hide();
  AddLabel(ui::kReportLabel, "", Units(219, 3, 75, 9), true)->hide();

  pane_ = new QTextBrowser(this);
  Place(pane_, Units(12, 78, 281, 200).translated(0, listExtra_), Anchor::kStretchXY);
  pane_->setOpenLinks(false);
  // Long lines wrap at the pane's edge (anywhere when a word is too long).
  pane_->setLineWrapMode(QTextEdit::WidgetWidth);
  pane_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  pane_->setFont(PaneFont());
  pane_->setStyleSheet("QTextBrowser { color: black; background: white; }");
  pane_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane_, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    if (actions_.rightClickPane) actions_.rightClickPane();
  });
  connect(pane_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // The anchor's href is "link:N", as written by SetPaneHtml. Its path N indexes paneLinks_.
    const std::size_t index = url.path().toULongLong();
    if (index < paneLinks_.size() && actions_.clickLink) actions_.clickLink(paneLinks_[index]);
  });
  BuildBottom(makerSite);

  // The base size is 307 by 321 units, plus the menu and the list's extra height. It is both the
  // minimum size and the reference resizeEvent measures growth from.
  baseSize_ = QSize(307 * kUnitX, 321 * kUnitY + kMenuHeight + listExtra_);
  // The bar is built after baseSize_, because placing it reads that size.
  BuildElevationBar();
  setMinimumSize(baseSize_);
  resize(baseSize_);
}

// A bar below the dialog's own layout, shown only when controller details
// need the administrator: the window grows by its height while it shows.
void MainDialog::BuildElevationBar() {
  elevationBar_ = new QWidget(this);
  elevationBar_->setAutoFillBackground(true);
  elevationBar_->setStyleSheet("background: rgb(255,244,206);");
  elevationText_ = new QLabel(elevationBar_);
  elevationText_->setWordWrap(true);
  elevationButton_ = new QPushButton(Std(ui::kElevationButton), elevationBar_);
  connect(elevationButton_, &QPushButton::clicked, this, [this] {
    if (actions_.inspectAsAdministrator) actions_.inspectAsAdministrator();
  });
  elevationBar_->hide();
  PlaceElevationBar();
}

void MainDialog::PlaceElevationBar() {
  // The bar spans at least the base width.
  const int width = std::max(this->width(), baseSize_.width());
  const int buttonWidth = elevationButton_->sizeHint().width();
  // When the bar is hidden, ElevationBarHeight is 0, so it is placed just below the window's
  // bottom edge.
  elevationBar_->setGeometry(0, height() - ElevationBarHeight(), width, kElevationBarHeight);
  elevationText_->setGeometry(8, 2, width - buttonWidth - 24, kElevationBarHeight - 4);
  // The button sits 8 pixels from the right edge, and the text takes the width left beside it.
  elevationButton_->setGeometry(width - buttonWidth - 8, 6, buttonWidth, kElevationBarHeight - 12);
}

int MainDialog::ElevationBarHeight() const {
  // Zero while the bar is hidden, so layout sums include the bar only when it shows.
  return elevationBar_ && !elevationBar_->isHidden() ? kElevationBarHeight : 0;
}

void MainDialog::ShowElevationBar(const ui::ElevationBar& bar) {
  elevationText_->setText(Std(bar.text));
  elevationButton_->setVisible(bar.button);
  const int before = ElevationBarHeight();
  elevationBar_->setVisible(bar.visible);
  const int after = ElevationBarHeight();
  if (after != before) {
    // Taken before the new minimum, which may already grow the window.
    const int newHeight = height() - before + after;
    setMinimumSize(baseSize_ + QSize(0, after));
    resize(width(), newHeight);
  }
  PlaceElevationBar();
}

// The Help menu, drawn over the dialog's background rather than on a grey
// bar of its own.
QMenuBar* MainDialog::BuildMenu() {
  auto* menu = new QMenuBar(this);
  // The dialog's painted background shows through the menu strip.
  menu->setAttribute(Qt::WA_TranslucentBackground);
  menu->setAutoFillBackground(false);
  menu->setStyleSheet(
      "QMenuBar { background: transparent; border: none; }"
      "QMenuBar::item { background: transparent; padding: 4px 8px; }"
      "QMenuBar::item:selected { background: rgba(0, 0, 255, 40); }");
  QMenu* help = menu->addMenu("&Help");
  help->addAction(Std(ui::kAboutMenuText), this, [this] { ShowAbout(); });
  return menu;
}

void MainDialog::Place(QWidget* widget, const QRect& base, Anchor anchor) {
  widget->setGeometry(base);
  // Keeping the base rectangle lets each resize work from it, so repeated resizes do not add up.
  placed_.push_back({widget, base, anchor});
}

// The dialog's own layout follows the window; the elevation bar, when it
// shows, takes the bottom strip of its own height.
void MainDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Growth beyond the base size, never negative. The bar's strip is not counted: a 770-pixel
  // window with the bar over a 690-pixel base gives dy = 40.
  const int dx = std::max(0, width() - baseSize_.width());
  const int dy = std::max(0, height() - ElevationBarHeight() - baseSize_.height());
  for (const Placed& p : placed_) {
    switch (p.anchor) {
      case Anchor::kFixed:
        break;
      case Anchor::kStretchX:
        // The menu and the list widen with the window.
        p.widget->setGeometry(p.base.adjusted(0, 0, dx, 0));
        break;
      case Anchor::kStretchXY:
        // The report pane takes both the extra width and the extra height.
        p.widget->setGeometry(p.base.adjusted(0, 0, dx, dy));
        break;
      case Anchor::kBottom:
        // The bottom group keeps its distance to the layout's bottom edge.
        p.widget->setGeometry(p.base.translated(0, dy));
        break;
    }
  }
  // The bar follows the new bottom edge and width.
  if (elevationBar_) PlaceElevationBar();
}

ClickableLabel* MainDialog::AddLabel(int controlId, const QString& text, const QRect& units,
                                     bool link) {
  auto* label = new ClickableLabel(this);
  label->setText(text);
  Place(label, units, Anchor::kFixed);
  // Only link labels are blue. The list caption and the footer keep the default colour.
  if (link) label->setStyleSheet("color: rgb(0,0,255);");
  label->SetOnClick([this, controlId] {
    if (actions_.clickLabel) actions_.clickLabel(controlId);
  });
  // label() finds labels here by control id.
  labels_.emplace_back(controlId, label);
  return label;
}

void MainDialog::BuildBottom(const std::string& makerSite) {
  // Remembers where this group starts, so the loop at the end re-anchors only these widgets.
  const std::size_t first = placed_.size();
  const auto at = [this](int x, int y, int w, int h) {
    return Units(x, y, w, h).translated(0, listExtra_);
  };
  auto* logo = new QLabel(this);
  Place(logo, at(12, 278, 115, 41), Anchor::kFixed);
  logo->setPixmap(LogoPixmap(115 * kUnitX, 41 * kUnitY));
  QFont small = font();
  small.setPointSize(8);
  auto* developers = new QLabel(Std(ui::kDevelopersCaption), this);
  developers->setFont(small);
  Place(developers, at(135, 284, 40, 9), Anchor::kFixed);
  // Only the text after the site's "://" is shown.
  std::string host = makerSite.substr(makerSite.find("://") + 3);
  AddLabel(ui::kSiteLabel, Std(host), at(172, 284, 76, 9), false)->setFont(small);
  AddLabel(ui::kUpdatesLabel, Std(ui::kUpdatesText), at(248, 284, 58, 9), false)->setFont(small);
  AddLabel(ui::kEmailLabel, "Email:    " + Std(ui::kContactAddress), at(135, 296, 110, 9), false)
      ->setFont(small);
  AddLabel(ui::kFeedbackLabel, Std(ui::kFeedbackText), at(248, 296, 50, 9), false)->setFont(small);
  AddLabel(ui::kCreditLabel, Std(ui::kCreditLine), at(135, 308, 80, 9), false)->setFont(small);
  // Everything placed here keeps to the bottom edge.
  for (std::size_t i = first; i < placed_.size(); ++i) placed_[i].anchor = Anchor::kBottom;
}

ClickableLabel* MainDialog::label(int controlId) const {
  for (const auto& [id, label] : labels_) {
    if (id == controlId) return label;
  }
  // An unknown id gives nullptr, and the setters then do nothing.
  return nullptr;
}

void MainDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is painted at the current size on every paint, so it follows resizes.
  p.drawPixmap(rect(), BackgroundPixmap(width(), height()));
}

void MainDialog::ClearList() {
  // Clearing changes the current row, and the guard keeps that from reaching selectEntry.
  updatingList_ = true;
  list_->clear();
  updatingList_ = false;
}

void MainDialog::AddListEntry(const std::string& entry) {
  auto* item = new QListWidgetItem(Decode(entry));
  // The raw bytes go with the item, for the selection callback.
  item->setData(Qt::UserRole, QByteArray::fromStdString(entry));
  list_->addItem(item);
}

void MainDialog::SetListEntryMarks(int index, const ui::ListMarks& marks) {
  QListWidgetItem* item = list_->item(index);
  if (!item) return;
  item->setIcon(ListEntryIcon(marks));
  // A tooltip such as the kind name, then " in a USB enclosure", then ", health Caution".
  QString tip = QString::fromLatin1(ui::KindName(marks.kind));
  if (marks.enclosure) tip += " in a USB enclosure";
  constexpr const char* kHealth[] = {"", ", health Good", ", health Caution", ", health Bad"};
  // Indexed by the badge's value. The first slot adds nothing.
  tip += kHealth[static_cast<int>(marks.health)];
  item->setToolTip(tip);
}

void MainDialog::SelectListEntry(int index) {
  updatingList_ = true;
  // An index out of range leaves the selection as it is.
  if (index >= 0 && index < list_->count()) list_->setCurrentRow(index);
  updatingList_ = false;
}

void MainDialog::SetLabelText(int controlId, const std::string& text) {
  if (ClickableLabel* l = label(controlId)) l->setText(Decode(text));
}

void MainDialog::ShowHistoryPlot(const ui::HistoryPlot& plot) { ShowHistoryWindow(this, plot); }

void MainDialog::SetLabelVisible(int controlId, bool visible) {
  if (ClickableLabel* l = label(controlId)) l->setVisible(visible);
}

void MainDialog::ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links) {
  std::vector<ui::LinkRange> all = links;
  // Addresses found in the text become links too, alongside the ones given.
  for (const ui::LinkRange& r : ui::FindAddressRanges(text)) all.push_back(r);
  SetPaneHtml(text, std::move(all));
}

void MainDialog::SetPaneHtml(const std::string& text, std::vector<ui::LinkRange> links) {
  // Links must come in order of their start for the text to be emitted front to back. A link
  // starting inside an earlier one is skipped.
  std::sort(links.begin(), links.end(),
            [](const ui::LinkRange& a, const ui::LinkRange& b) { return a.start < b.start; });
  paneLinks_.clear();
  QString html = "<pre style=\"margin:0; white-space:pre-wrap\">";
  std::size_t at = 0;
  for (const ui::LinkRange& r : links) {
    if (r.start < at) continue;  // overlaps an earlier link
    // "see A and B" with links at 4 and 10, each of length 1, gives "see ", link 0 "A", " and ",
    // link 1 "B".
    html += Decode(text.substr(at, r.start - at)).toHtmlEscaped();
    const std::string linkText = text.substr(r.start, r.length);
    html += QString("<a href=\"link:%1\" style=\"color:#0000ff\">").arg(paneLinks_.size()) +
            Decode(linkText).toHtmlEscaped() + "</a>";
    // The link's position in paneLinks_ is the number written into its href.
    paneLinks_.push_back(linkText);
    at = r.start + r.length;
  }
  // The min keeps substr in range if the last link ends at or past the text's end.
  html += Decode(text.substr(std::min(at, text.size()))).toHtmlEscaped() + "</pre>";
  // The pre-wrap block keeps line breaks, and CRLF becomes LF so the lines do not get doubled
  // breaks.
  pane_->setHtml(html.replace("\r\n", "\n"));
}

void MainDialog::ShowPaneText(const std::string& text) {
  // Plain text has no anchors, so old link indices are dropped.
  paneLinks_.clear();
  pane_->setPlainText(Decode(text).replace("\r\n", "\n"));
}

void MainDialog::ShowStatusLog(const std::string& log) {
  ShowPaneText(log);
  // Scrolls to the end so the newest log line is in view.
  pane_->verticalScrollBar()->setValue(pane_->verticalScrollBar()->maximum());
}

void MainDialog::ShowProgress(const std::string& text) {
  QString title = Std(ui::kDialogCaption);
  // An empty text puts the bare caption back.
  if (!text.empty()) title += " - " + Std(text);
  setWindowTitle(title);
}

void MainDialog::ShowMessageBox(const std::string& text, const std::string& caption,
                                ui::MessageIcon icon) {
  const auto qtIcon =
      icon == ui::MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::Information;
  auto* box = new QMessageBox(qtIcon, Decode(caption), Decode(text), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The box opens without blocking, and it deletes itself when closed.
  box->open();
}

void MainDialog::AskQuestion(const std::string& text, const std::string& caption, int questionId) {
  auto* box = new QMessageBox(QMessageBox::Question, Decode(caption), Decode(text),
                              QMessageBox::Yes | QMessageBox::No, this);
  // No is the default. Only a click on Yes answers yes, so closing the box any other way answers
  // no.
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box, questionId] {
    const bool yes = box->clickedButton() == box->button(QMessageBox::Yes);
    if (actions_.answerQuestion) actions_.answerQuestion(questionId, yes);
  });
  box->open();
}

void MainDialog::ShowAbout() {
  // The version, the notice and the credit page address, one after another, in Qt's about box.
  QMessageBox::about(this, Std(ui::kAboutCaption),
                     Std(ui::kAboutVersion) + "\n" + Std(ui::kAboutNotice) + "\n\nZentrova:\n" +
                         Std(ui::kCreditPageAddress));
}

}  // namespace zentrova::gui
