/*
 * Stamps a result with the [major, minor] format version and the run's messages. Also builds the
 * error-only object from those two plus the exit status.
 */
#include "app/json_envelope.h"

namespace zentrova::app {

void AddFormatAndMessages(nlohmann::json& result, const Messages& messages) {
  result["jsonFormatVersion"] = {kJsonFormatMajor, kJsonFormatMinor};
  result["messages"] = messages.Json();
}

nlohmann::json ErrorJson(const Messages& messages, int exitStatus) {
  nlohmann::json result = nlohmann::json::object();
  AddFormatAndMessages(result, messages);
  result["exitStatus"] = exitStatus;
  return result;
}

}  // namespace zentrova::app
