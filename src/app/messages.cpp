/*
 * Writes each message to the error stream after the program's name, and keeps every message in
 * order for the JSON array.
 */
#include "app/messages.h"

namespace zentrova::app {

std::string_view LevelName(MessageLevel level) {
  switch (level) {
    case MessageLevel::kError:
      return "error";
    case MessageLevel::kWarning:
      return "warning";
    case MessageLevel::kNote:
      return "note";
  }
  // Reached only for a value outside the enum, e.g. one cast from an integer; it reads as a note.
  return "note";
}

void Messages::Say(MessageLevel level, std::string text) {
  err_ << program_ << ": ";
  // Only warnings are marked; errors and notes show the text alone.
  if (level == MessageLevel::kWarning) err_ << "warning: ";
  err_ << text << '\n';
  Keep(level, std::move(text));
}

void Messages::Keep(MessageLevel level, std::string text) {
  messages_.push_back({level, std::move(text)});
}

nlohmann::json Messages::Json() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Message& m : messages_) {
    list.push_back({{"level", LevelName(m.level)}, {"text", m.text}});
  }
  return list;
}

}  // namespace zentrova::app
