#pragma once
// The main dialog's widgets: the device list with its caption, the report
// pane, the labels and links, the logo and the About box. It shows what
// the view hands it and passes the user's actions on; it holds no logic.
// The window can be resized: the list and the pane grow with it, and the
// strip at the bottom keeps to the bottom edge.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/clickable_label.h"
#include "ui/elevation.h"
#include "ui/view.h"

namespace zentrova::gui {

// What the user does, as the dialog's logic wants it.
struct DialogActions {
  std::function<void(const std::string& entry)> selectEntry;
  std::function<void(int controlId)> clickLabel;
  std::function<void(const std::string& linkText)> clickLink;
  std::function<void()> rightClickPane;
  std::function<void()> inspectAsAdministrator;
  std::function<void(int questionId, bool yes)> answerQuestion;
};

class MainDialog : public QDialog {
 public:
  explicit MainDialog(std::string makerSite, QWidget* parent = nullptr);

  void SetActions(DialogActions actions) { actions_ = std::move(actions); }

  // Everything below runs on the dialog's thread.
  void ClearList();
  void AddListEntry(const std::string& entry);
  void SelectListEntry(int index);
  // Shows the entry's kind and health as its icon, and names them in its
  // tooltip ("hard-disk, health Caution").
  void SetListEntryMarks(int index, const ui::ListMarks& marks);
  void SetLabelText(int controlId, const std::string& text);
  void SetLabelVisible(int controlId, bool visible);
  // The history's plot in a window of its own (history_window.h).
  void ShowHistoryPlot(const ui::HistoryPlot& plot);
  void ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links);
  void ShowPaneText(const std::string& text);
  void ShowStatusLog(const std::string& log);
  // The scan's progress after the window's title; the empty text leaves
  // the title alone.
  void ShowProgress(const std::string& text);
  void ShowMessageBox(const std::string& text, const std::string& caption, ui::MessageIcon icon);
  // A yes-or-no box that does not block: the answer goes to the actions
  // once the user gives it (closing the box is a no).
  void AskQuestion(const std::string& text, const std::string& caption, int questionId);
  void ShowAbout();
  // The bar below the dialog's own layout: what privilege is missing and the
  // "Inspect as administrator" button. The window grows by its height while
  // it is shown.
  void ShowElevationBar(const ui::ElevationBar& bar);

  // For tests: the widgets and the pane's links (8-bit texts).
  QListWidget* list() const { return list_; }
  QTextBrowser* pane() const { return pane_; }
  ClickableLabel* label(int controlId) const;
  const std::vector<std::string>& paneLinks() const { return paneLinks_; }
  QWidget* elevationBar() const { return elevationBar_; }
  QLabel* elevationText() const { return elevationText_; }
  QPushButton* elevationButton() const { return elevationButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // How a widget follows the window's size.
  enum class Anchor { kFixed, kStretchX, kStretchXY, kBottom };
  struct Placed {
    QWidget* widget;
    QRect base;  // its geometry at the base size
    Anchor anchor;
  };

  QMenuBar* BuildMenu();
  void Place(QWidget* widget, const QRect& base, Anchor anchor);
  ClickableLabel* AddLabel(int controlId, const QString& text, const QRect& units, bool link);
  void BuildBottom(const std::string& makerSite);
  void BuildElevationBar();
  void PlaceElevationBar();
  int ElevationBarHeight() const;  // 0 while the bar is hidden
  void SetPaneHtml(const std::string& text, std::vector<ui::LinkRange> links);

  DialogActions actions_;
  QListWidget* list_ = nullptr;
  QTextBrowser* pane_ = nullptr;
  std::vector<std::pair<int, ClickableLabel*>> labels_;
  std::vector<Placed> placed_;
  QSize baseSize_;
  int listExtra_ = 0;  // how much taller the list is than the original layout's
  std::vector<std::string> paneLinks_;
  bool updatingList_ = false;
  QWidget* elevationBar_ = nullptr;
  QLabel* elevationText_ = nullptr;
  QPushButton* elevationButton_ = nullptr;
};

}  // namespace zentrova::gui
