/*
 * Puts the view's calls onto the Qt dialog: each call copies its arguments into a closure and
 * hands it to Post, which queues it on the dialog's event loop, so the caller returns at once and
 * the widget work happens later on the dialog's thread. The dialog's own methods do that work. The
 * clipboard, the opener and the cursor calls also run there, even though they never touch the
 * dialog itself.
 */
#include "app/gui/qt_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

#include "service/gbk_decode.h"

namespace zentrova::gui {

QtView::QtView(MainDialog& dialog, Opener open) : dialog_(&dialog), open_(std::move(open)) {
  // With no opener given, the address's bytes are read as an already encoded URL and handed to the
  // desktop's default handler.
  if (!open_) {
    open_ = [](const std::string& address) {
      QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(address)));
    };
  }
}

void QtView::Post(std::function<void(MainDialog&)> change) {
  // The closure gets a guarded copy of the pointer, so if the dialog is destroyed before the
  // queued call runs, the pointer reads null and the change is dropped instead of touching freed
  // widgets.
  QPointer<MainDialog> dialog = dialog_;
  // The dialog is the context object, so the closure runs on its thread; the queued connection
  // makes it wait for the event loop even when the caller is already on that thread.
  QMetaObject::invokeMethod(
      dialog_.data(),
      [dialog, change = std::move(change)] {
        if (dialog) change(*dialog);
      },
      Qt::QueuedConnection);
}

void QtView::ClearList() {
  Post([](MainDialog& d) { d.ClearList(); });
}

void QtView::AddListEntry(const std::string& entry) {
  // Arguments are captured by value because the caller's strings and vectors may be gone by the
  // time the closure runs.
  Post([entry](MainDialog& d) { d.AddListEntry(entry); });
}

void QtView::SetListEntryMarks(int index, const ui::ListMarks& marks) {
  Post([index, marks](MainDialog& d) { d.SetListEntryMarks(index, marks); });
}

void QtView::SelectListEntry(int index) {
  Post([index](MainDialog& d) { d.SelectListEntry(index); });
}

void QtView::SetLabelText(ui::ControlId label, const std::string& text) {
  Post([label, text](MainDialog& d) { d.SetLabelText(label, text); });
}

void QtView::SetLabelVisible(ui::ControlId label, bool visible) {
  Post([label, visible](MainDialog& d) { d.SetLabelVisible(label, visible); });
}

void QtView::ShowReport(const std::string& text, const std::vector<ui::LinkRange>& links) {
  Post([text, links](MainDialog& d) { d.ShowReport(text, links); });
}

void QtView::ShowPaneText(const std::string& text) {
  Post([text](MainDialog& d) { d.ShowPaneText(text); });
}

void QtView::ShowStatusLog(const std::string& log) {
  Post([log](MainDialog& d) { d.ShowStatusLog(log); });
}

void QtView::ShowProgress(const std::string& text) {
  Post([text](MainDialog& d) { d.ShowProgress(text); });
}

// update() only schedules a paint; the dialog repaints when its event loop gets to it.
void QtView::Repaint() {
  Post([](MainDialog& d) { d.update(); });
}

void QtView::ShowMessageBox(const std::string& text, const std::string& caption,
                            ui::MessageIcon icon) {
  Post([text, caption, icon](MainDialog& d) { d.ShowMessageBox(text, caption, icon); });
}

void QtView::AskQuestion(const std::string& text, const std::string& caption, int questionId) {
  Post([text, caption, questionId](MainDialog& d) { d.AskQuestion(text, caption, questionId); });
}

void QtView::CopyToClipboard(const std::string& text) {
  Post([text](MainDialog&) {
    // The text is 8-bit GBK and is turned into UTF-8 first, because fromStdString reads its bytes
    // as UTF-8.
    QApplication::clipboard()->setText(QString::fromStdString(service::GbkToUtf8(text)));
  });
}

void QtView::OpenAddress(const std::string& address) {
  // The opener is copied into the closure and this is not captured, so the call still works if the
  // view is gone when the closure runs.
  Post([open = open_, address](MainDialog&) { open(address); });
}

void QtView::ShowHistoryPlot(const ui::HistoryPlot& plot) {
  Post([plot](MainDialog& d) { d.ShowHistoryPlot(plot); });
}

// Qt stacks override cursors and each restore pops one level, so every call with true needs
// exactly one matching call with false.
void QtView::SetWaitCursor(bool on) {
  Post([on](MainDialog&) {
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
}

}  // namespace zentrova::gui
