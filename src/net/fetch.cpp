/*
 * Turns one GET into a single line of text and closes the shared network latch on the first
 * failure.
 */
#include "net/fetch.h"

namespace zentrova::net {

std::string JoinAnswerLines(std::string_view answer) {
  std::string text;
  text.reserve(answer.size() + 1);
  while (!answer.empty()) {
    const std::size_t end = answer.find('\n');
    std::string_view line = answer.substr(0, end);
    // When no line feed is left, find gives npos and the whole remainder is the last line, so
    // "a\r\nb" gives "a b ".
    answer.remove_prefix(end == std::string_view::npos ? answer.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    text.append(line);
    text.push_back(' ');
  }
  return text;
}

std::string FetchUrlText(NetState& state, platform::Web& web, const std::string& address,
                         const core::Diagnostics& diagnostics) {
  // A closed latch answers at once, with no request and no time-out.
  if (!state.networkEnabled) return std::string(kNetworkOffText);

  const int ms = state.requestTimeoutMs;
  const platform::HttpTimeouts timeouts{.connectMs = ms, .receiveMs = ms, .sendMs = ms};
  platform::HttpResult result = web.HttpGet(address, timeouts);
  if (!result.ok) {
    state.networkEnabled = false;
    diagnostics.Write("Request failed, network off from now on: " + address + ": " + result.error);
    return std::string(kRequestFailedText);
  }
  return JoinAnswerLines(result.body);
}

}  // namespace zentrova::net
