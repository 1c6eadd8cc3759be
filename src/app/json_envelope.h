#pragma once
// What every JSON object of `zentrova --json` carries besides the result:
// the version of its format and the messages of the run; and the object
// printed alone when a run ends in an error.

#include <nlohmann/json.hpp>

#include "app/messages.h"

namespace zentrova::app {

// [major, minor]: the major number grows when a key changes its meaning or
// goes away, the minor one when keys are added.
inline constexpr int kJsonFormatMajor = 1;
inline constexpr int kJsonFormatMinor = 3;

// Adds "jsonFormatVersion" and "messages" to a result.
void AddFormatAndMessages(nlohmann::json& result, const Messages& messages);

// {"jsonFormatVersion", "messages", "exitStatus"}: a run that ended in an
// error, with the error among the messages.
nlohmann::json ErrorJson(const Messages& messages, int exitStatus);

}  // namespace zentrova::app
