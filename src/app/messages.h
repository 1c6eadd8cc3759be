#pragma once
// What the command line tells its user besides the result: errors,
// warnings and notes, each said once on standard error ("zentrova: text",
// "zentrova: warning: text") and kept for the JSON output's "messages"
// array.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::app {

enum class MessageLevel { kError, kWarning, kNote };

struct Message {
  MessageLevel level = MessageLevel::kNote;
  std::string text;
};

class Messages {
 public:
  Messages(std::ostream& err, std::string_view program) : err_(err), program_(program) {}

  void Error(std::string text) { Say(MessageLevel::kError, std::move(text)); }
  void Warning(std::string text) { Say(MessageLevel::kWarning, std::move(text)); }
  void Note(std::string text) { Say(MessageLevel::kNote, std::move(text)); }
  // A message that was shown elsewhere already (CLI11's own error text):
  // kept, not said again.
  void Keep(MessageLevel level, std::string text);

  const std::vector<Message>& all() const { return messages_; }
  // [{"level": "error" | "warning" | "note", "text": ...}, ...]
  nlohmann::json Json() const;

 private:
  void Say(MessageLevel level, std::string text);

  std::ostream& err_;
  std::string program_;
  std::vector<Message> messages_;
};

std::string_view LevelName(MessageLevel level);

}  // namespace zentrova::app
