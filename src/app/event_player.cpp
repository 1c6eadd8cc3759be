#include "app/event_player.h"

#include <algorithm>

namespace zentrova::app {

namespace {

using platform::sim::Event;

ui::DeviceChange Notification(const Event& event) {
  return {event.eventCode, event.deviceType, event.unitMask, event.flags};
}

void SelectLetter(char letter, ui::Dialog& dialog, ui::ScreenRecord& screen) {
  const std::vector<std::string> list = screen.screen().list;
  const std::string prefix = std::string("[") + letter + ":\\]";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].starts_with(prefix)) continue;
    screen.UserSelects(static_cast<int>(i));
    dialog.SelectEntry(list[i]);
    return;
  }
}

void ClickLink(const std::string& text, ui::Dialog& dialog, const ui::ScreenRecord& screen) {
  const std::vector<std::string> links = screen.ClickableTexts();
  if (std::find(links.begin(), links.end(), text) != links.end()) dialog.ClickLink(text);
}

}  // namespace

void PlayEvent(const Event& event, platform::sim::SimMachine& machine, ui::Dialog& dialog,
               ui::ScreenRecord& screen) {
  switch (event.kind) {
    case Event::Kind::kSet:
      return machine.ApplySet(event.json);
    case Event::Kind::kArrive:
      machine.AddDrive(event.json);
      return dialog.DeviceChanged(Notification(event));
    case Event::Kind::kRemove:
      machine.RemoveDrive(event.letter);
      return dialog.DeviceChanged(Notification(event));
    case Event::Kind::kNotify:
      return dialog.DeviceChanged(Notification(event));
    case Event::Kind::kSelect:
      return SelectLetter(event.letter, dialog, screen);
    case Event::Kind::kClick:
      return dialog.ClickLabel(event.controlId);
    case Event::Kind::kClickLink:
      return ClickLink(event.text, dialog, screen);
    case Event::Kind::kRightClick:
      if (event.text == "pane") dialog.RightClickPane();
      return;
  }
}

}  // namespace zentrova::app
