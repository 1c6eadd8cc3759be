#pragma once
// The way to the controller details when the dialog lacks the privilege
// that vendor and ATA commands need (CAP_SYS_RAWIO on Linux): a bar that
// says what is missing and offers to inspect as administrator. The button
// runs the command line through pkexec with "--capture -"; the machine file
// it writes is what the dialog then replays. The dialog itself never runs
// as root. This holds the decisions (offer, what to run, what its outcome
// means, what the bar says); the dialog runs the command off its own thread
// and shows the bar.

#include <optional>
#include <string>
#include <vector>

#include "platform/program_runner.h"

namespace zentrova::ui {

// What the bar shows.
struct ElevationBar {
  bool visible = false;
  std::string text;
  bool button = false;  // "Inspect as administrator" can be pressed
};

inline constexpr const char* kElevationButton = "Inspect as administrator";
// pkexec's own exit codes: the user dismissed the password request; the
// user is not authorized (or the authorization failed).
inline constexpr int kPkexecDismissed = 126;
inline constexpr int kPkexecNotAuthorized = 127;

class Elevation {
 public:
  // `program`: the command line, as pkexec should run it (an absolute path).
  explicit Elevation(std::string program);

  // The dialog runs on this computer without the privilege.
  void Offer();
  // The user pressed the button: the command to run. The bar says that the
  // password is asked for, without the button, until Take.
  std::vector<std::string> Start();
  // The outcome of the command: the capture to replay, or nothing (the bar
  // then says why and the dialog keeps what it shows).
  std::optional<std::string> Take(const platform::ProgramOutcome& outcome);

  // The capture is shown.
  void Replayed();
  // The capture could not be read; the dialog keeps what it shows.
  void CaptureUnusable(const std::string& why);
  // A device came or went while a capture is shown: it is not in the
  // capture, so the bar offers the same again.
  void DeviceChanged();

  bool replaying() const { return replaying_; }
  const ElevationBar& bar() const { return bar_; }

 private:
  void Show(std::string text, bool button);

  std::string program_;
  ElevationBar bar_;
  bool replaying_ = false;
};

}  // namespace zentrova::ui
