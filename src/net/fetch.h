#pragma once
// One request to the maker's web service: an HTTP GET of a complete address
// whose answer is wanted as one line of text. It never fails: a failure
// gives a fixed error text and switches the network off for the rest of
// the process, so a machine without network access pays the time-out once.

#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "net/net_state.h"
#include "platform/platform.h"

namespace zentrova::net {

inline constexpr std::string_view kRequestFailedText = "Network error, the request failed!";
inline constexpr std::string_view kNetworkOffText =
    "Network error, the request for chipmodel failed!";

// The answer with each of its lines followed by one blank ("a\nb\nc\n" and
// "a\nb\nc" both give "a b c "), or an error text. The HTTP status is not
// examined: an error page is an answer like any other. Why a request
// failed goes to the diagnostic sink.
std::string FetchUrlText(NetState& state, platform::Web& web, const std::string& address,
                         const core::Diagnostics& diagnostics);

// The answer's lines, each without its line feed (and without a carriage
// return before it), each followed by one blank.
std::string JoinAnswerLines(std::string_view answer);

}  // namespace zentrova::net
