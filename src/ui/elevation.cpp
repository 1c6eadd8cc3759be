/*
 * Keeps the state of the administrator-inspection bar. Each step replaces the whole bar through
 * Show, choosing its text and whether the button can be pressed. Start gives the pkexec command
 * line. Take turns the command's outcome into either the capture from its standard output or a bar
 * explaining the failure. Replayed marks that a capture is shown, which is the only case where
 * DeviceChanged changes the bar.
 */
#include "ui/elevation.h"

namespace zentrova::ui {

namespace {

// The first line the command wrote on standard error, for the bar.
std::string FirstLine(const std::string& text) {
  // Without a newline, find gives npos and the whole text is kept.
  const std::size_t end = text.find('\n');
  return text.substr(0, end);
}

}  // namespace

Elevation::Elevation(std::string program) : program_(std::move(program)) {}

void Elevation::Show(std::string text, bool button) {
  bar_ = {.visible = true, .text = std::move(text), .button = button};
}

void Elevation::Offer() {
  Show(
      "Controller details need administrator rights (CAP_SYS_RAWIO): the list shows only what "
      "the system tells without them.",
      true);
}

std::vector<std::string> Elevation::Start() {
  Show("Waiting for the administrator password...", false);
  // The administrator run sends no request to the web service: the dialog
  // asks it when it replays the capture.
  return {"pkexec", program_, "--offline", "--capture", "-"};
}

std::optional<std::string> Elevation::Take(const platform::ProgramOutcome& outcome) {
  if (!outcome.started) {
    // With no process started there is no exit code to read, and this bar offers no button.
    Show("pkexec (polkit) is not installed: run sudo zentrova for the controller details.", false);
    return std::nullopt;
  }
  switch (outcome.exitCode) {
    case 0:
      // A success with empty output is not a capture: it falls through to the failure text, which
      // then reads "exit code 0".
      if (!outcome.output.empty()) return outcome.output;
      break;
    case kPkexecDismissed:
      Show("The password request was cancelled: the dialog keeps what it shows.", true);
      return std::nullopt;
    case kPkexecNotAuthorized:
      Show("Not authorized to inspect as administrator: the dialog keeps what it shows.", true);
      return std::nullopt;
    default:
      break;
  }
  // A negative code means the command did not finish. Otherwise the code is shown, so 2 gives
  // "exit code 2", followed by the first error line when there is one.
  std::string why =
      outcome.exitCode < 0 ? "it did not finish" : "exit code " + std::to_string(outcome.exitCode);
  if (const std::string line = FirstLine(outcome.errors); !line.empty()) why += ": " + line;
  Show("Inspecting as administrator failed (" + why + "): the dialog keeps what it shows.", true);
  return std::nullopt;
}

void Elevation::Replayed() {
  replaying_ = true;
  Show("Showing the controller details read as administrator.", false);
}

void Elevation::CaptureUnusable(const std::string& why) {
  Show("The administrator run gave no usable result (" + why + "): the dialog keeps what it shows.",
       true);
}

void Elevation::DeviceChanged() {
  if (!replaying_) return;
  Show("A device came or went since the inspection as administrator: inspect again to see it.",
       true);
}

}  // namespace zentrova::ui
