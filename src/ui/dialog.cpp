#include "ui/dialog.h"

#include "ui/commands.h"
#include "ui/refresh.h"
#include "ui/report.h"

namespace zentrova::ui {

Dialog::Dialog(AppState& state, platform::Platform& platform, platform::Web& web, View& view)
    : services_{state, platform, web, view}, worker_([this](const Request& r) { Run(r); }) {}

Dialog::~Dialog() { services_.state.core.statusLog.SetDisplay(nullptr); }

void Dialog::Start() {
  View& view = services_.view;
  services_.state.core.statusLog.SetDisplay(
      [&view](const std::string& log) { view.ShowStatusLog(log); });
  worker_.Post({.kind = Request::Kind::kRefresh});
}

void Dialog::SelectEntry(const std::string& entryText) {
  if (entryText.size() < 2) return;
  worker_.Post({.kind = Request::Kind::kSelect, .letter = entryText[1]});
}

void Dialog::DeviceChanged(const DeviceChange& change) {
  worker_.Post({.kind = Request::Kind::kDeviceChange, .change = change});
}

void Dialog::ClickLabel(int controlId) {
  worker_.Post({.kind = Request::Kind::kClickLabel, .controlId = controlId});
}

void Dialog::ClickLink(const std::string& linkText) {
  worker_.Post({.kind = Request::Kind::kClickLink, .linkText = linkText});
}

void Dialog::RightClickPane() { CopyReportToClipboard(services_.state, services_.view); }

void Dialog::Run(const Request& request) {
  const Services& s = services_;
  switch (request.kind) {
    case Request::Kind::kRefresh:
      return RefreshDeviceList(s, "", "");
    case Request::Kind::kSelect:
      return ShowDriveReport(s, std::string(1, request.letter), "");
    case Request::Kind::kDeviceChange:
      return HandleDeviceChange(s, request.change);
    case Request::Kind::kClickLabel:
      return ui::ClickLabel(s, request.controlId);
    case Request::Kind::kClickLink:
      return ui::ClickLink(s, request.linkText);
  }
}

}  // namespace zentrova::ui
