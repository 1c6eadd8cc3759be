#pragma once
// The dialog logic's part of the process-wide state: the texts a report
// leaves for the commands (current drive letter and report), the USB
// version text that carries over between reports, the Windows version name
// and the list entries as last filled.
//
// Everything here is used on the refresh worker, except the current report
// text, which the clipboard copy reads on the view's thread at any moment;
// it therefore sits behind its own lock.

#include <mutex>
#include <string>
#include <vector>

#include "ui/list_marks.h"

namespace zentrova::ui {

// A text written on one thread and read on another.
class SharedText {
 public:
  void Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

struct UiState {
  // The letter of the last report composed; safe removal acts on it.
  std::string currentLetter;
  // The text last put into the pane by a report.
  SharedText currentReport;
  // The "Protocol" value: kept from an earlier report when the USB version
  // code of this one is not a known one.
  std::string usbVersionText;
  // Filled by the first refresh.
  std::string windowsVersion;
  // The entries of the device list, in list order.
  std::vector<std::string> listEntries;
  // Their kinds and health badges, in the same order.
  std::vector<ListMarks> listMarks;
};

}  // namespace zentrova::ui
