#pragma once
// The main dialog as the presenter sees it: the controls it drives, the
// message boxes and questions, the clipboard, the system's opener and the
// wait cursor.
// A toolkit implements it (the Qt dialog), and so does the screen record
// that the command line prints and the tests read.
//
// Threads: the presenter calls these operations from the refresh worker
// (the progress, from the view's own thread when the front end polls it).
// An implementation must never block on its own thread: it hands each
// change to the thread that owns the controls and returns. All texts are
// the system's 8-bit texts; decoding them for display is the view's job.

#include <cstddef>
#include <string>
#include <vector>

#include "ui/history_plot.h"
#include "ui/list_marks.h"

namespace zentrova::ui {

// The controls of the dialog, by their resource IDs.
enum ControlId : int {
  kDeviceList = 1000,      // list box of the local devices
  kPane = 1001,            // the report pane (rich text)
  kLogo = 1003,            // picture beside the links
  kCreditLabel = 1004,     // credit line
  kSiteLabel = 1005,       // the maker's web site
  kEmailLabel = 1006,      // "Email:" and the contact address
  kMessageLabel = 1009,    // device-change messages
  kFeedbackLabel = 1016,   // "Feedback?"
  kUpdatesLabel = 1017,    // "Check for updates"
  kRemoveLabel = 1019,     // "Safely Remove(E:)", hidden until a report
  kReportLabel = 1020,     // "Report(E:)", hidden until a report
  kListCaption = 1022,     // "Local devices list(...)": click = force refresh
  kAlignToolLabel = 1027,  // no such control in the dialog; its command exists
  kVerifyLabel = 1030,     // "Verify capacity(E:)", shown with a removable disk's report
  kHistoryLabel = 1031,    // "History(C:)", shown with the report of a disk with a history
};

enum class MessageIcon { kInformation, kWarning };

// A link of the pane: a byte range of the pane's 8-bit text.
struct LinkRange {
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const LinkRange&) const = default;
};

class View {
 public:
  virtual ~View() = default;

  // The list box (1000). Selecting an entry from here does not count as
  // the user's selection: it raises no selection event.
  virtual void ClearList() = 0;
  virtual void AddListEntry(const std::string& entry) = 0;
  virtual void SelectListEntry(int index) = 0;
  // The kind and health of an entry added before (list_marks.h). A view
  // that shows neither leaves them.
  virtual void SetListEntryMarks(int index, const ListMarks& marks) {
    static_cast<void>(index);
    static_cast<void>(marks);
  }

  // A static label: its text (emptying it repaints what lies under it) and
  // whether it is shown.
  virtual void SetLabelText(ControlId label, const std::string& text) = 0;
  virtual void SetLabelVisible(ControlId label, bool visible) = 0;

  // The pane (1001): a report with its links (in the order they were
  // marked), or the status log scrolled to its end.
  virtual void ShowReport(const std::string& text, const std::vector<LinkRange>& links) = 0;
  virtual void ShowPaneText(const std::string& text) = 0;
  virtual void ShowStatusLog(const std::string& log) = 0;

  // How far a long scan has come ("Inspecting F: for 4 s..."), shown
  // beside the dialog's own texts (the window title); the empty text takes
  // it away. It never changes what the controls show.
  virtual void ShowProgress(const std::string& text) = 0;

  // Repaints the whole dialog at once.
  virtual void Repaint() = 0;

  // A message box; returns without waiting for the user.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                              MessageIcon icon) = 0;
  // A question the user answers yes or no; returns without waiting for
  // the user. The answer goes to Dialog::AnswerQuestion with `questionId`;
  // a question closed without an answer counts as no and need not be
  // answered at all.
  virtual void AskQuestion(const std::string& text, const std::string& caption, int questionId) = 0;
  // The clipboard, as plain 8-bit text.
  virtual void CopyToClipboard(const std::string& text) = 0;
  // Hands an address to the system's opener (the default browser or mail
  // program). Only http, https and mailto addresses ever reach it.
  virtual void OpenAddress(const std::string& address) = 0;
  virtual void SetWaitCursor(bool on) = 0;

  // A drive was ejected by the safe-removal command.
  virtual void DriveEjected(char letter) = 0;

  // Shows the plot of a disk's health history (the "History" label's
  // command) in a window of its own. A view without plots ignores it.
  virtual void ShowHistoryPlot(const HistoryPlot&) {}
};

}  // namespace zentrova::ui
