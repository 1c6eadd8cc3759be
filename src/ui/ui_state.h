#pragma once
// The dialog logic's part of the process-wide state: the texts a report
// leaves for the commands (current drive letter and report), the USB
// version text that carries over between reports, the Windows version name
// and the list entries as last filled.
//
// Everything here is used on the refresh worker, except the current report
// text, which the clipboard copy reads on the view's thread at any moment;
// it therefore sits behind its own lock.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "history/disk_reading.h"
#include "platform/block_device.h"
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

// A capacity verification the user was asked to agree to: the question's
// number and the disk it names.
struct AskedVerification {
  int questionId = 0;
  char letter = 0;
  platform::DiskIdentity disk;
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
  // The verification waiting for the user's answer, and the number of the
  // last question asked.
  std::optional<AskedVerification> askedVerification;
  int lastQuestionId = 0;
  // The kept inspection each disk's readings of this run are compared with,
  // by the disk's model and serial number (health_history.h).
  std::map<std::string, history::DiskReading> historyBaselines;
};

}  // namespace zentrova::ui
