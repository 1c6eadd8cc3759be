/*
 * Turns one machine-file event into a call on the simulated machine or on the dialog.
 * PlaySystemEvent applies machine changes and device notifications and reports whether it took the
 * event. PlayEvent tries that first, then plays the user's events. Each user event acts only on
 * what the screen record currently offers: an entry with the letter, a link among the clickable
 * texts, or an open question.
 */
#include "app/event_player.h"

#include <algorithm>

namespace zentrova::app {

namespace {

using platform::sim::Event;

// The event's four notification fields are copied in order into the change the dialog receives.
ui::DeviceChange Notification(const Event& event) {
  return {event.eventCode, event.deviceType, event.unitMask, event.flags};
}

void SelectLetter(char letter, ui::Dialog& dialog, ui::ScreenRecord& screen) {
  // The list is held by value, so the loop reads the entries as they were when the event came,
  // whatever UserSelects does to the record.
  const std::vector<std::string> list = screen.screen().list;
  // For letter 'F' the prefix is "[F:\]". The first entry that starts with it is selected, and a
  // letter with no entry leaves the dialog untouched.
  const std::string prefix = std::string("[") + letter + ":\\]";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].starts_with(prefix)) continue;
    // The screen record learns of the selection before the dialog acts on it.
    screen.UserSelects(static_cast<int>(i));
    dialog.SelectEntry(list[i]);
    return;
  }
}

void ClickLink(const std::string& text, ui::Dialog& dialog, const ui::ScreenRecord& screen) {
  const std::vector<std::string> links = screen.ClickableTexts();
  // A link the screen does not show as clickable is ignored.
  if (std::find(links.begin(), links.end(), text) != links.end()) dialog.ClickLink(text);
}

}  // namespace

bool PlaySystemEvent(const Event& event, platform::sim::SimMachine& machine, ui::Dialog& dialog) {
  switch (event.kind) {
    case Event::Kind::kSet:
      machine.ApplySet(event.set);
      return true;
    case Event::Kind::kArrive:
      machine.AddDrive(event.drive);
      dialog.DeviceChanged(Notification(event));
      return true;
    case Event::Kind::kRemove:
      machine.RemoveDrive(event.letter);
      dialog.DeviceChanged(Notification(event));
      return true;
    case Event::Kind::kNotify:
      dialog.DeviceChanged(Notification(event));
      return true;
    default:
      return false;
  }
}

void PlayEvent(const Event& event, platform::sim::SimMachine& machine, ui::Dialog& dialog,
               ui::ScreenRecord& screen) {
  // Machine changes and notifications end here. Only the user's events go on to the switch below.
  if (PlaySystemEvent(event, machine, dialog)) return;
  switch (event.kind) {
    case Event::Kind::kSelect:
      return SelectLetter(event.letter, dialog, screen);
    case Event::Kind::kClick:
      return dialog.ClickLabel(event.controlId);
    case Event::Kind::kClickLink:
      return ClickLink(event.text, dialog, screen);
    case Event::Kind::kRightClick:
      // Only a right click on the report pane is played. Any other target does nothing.
      if (event.text == "pane") dialog.RightClickPane();
      return;
    case Event::Kind::kAnswer:
      // The answer goes to the question the record holds open. With none open, the answer is
      // dropped.
      if (const std::optional<int> question = screen.TakeOpenQuestion()) {
        dialog.AnswerQuestion(*question, event.yes);
      }
      return;
    default:
      return;
  }
}

}  // namespace zentrova::app
