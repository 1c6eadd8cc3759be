/*
 * Splits device instance IDs into tokens and picks out the VID, PID and serial-number text. The
 * tokens are views into the caller's string, so that string must outlive them.
 */
#include "usb/instance_id.h"

#include <algorithm>

namespace zentrova::usb {

std::vector<std::string_view> CutTokens(std::string_view text, std::string_view delimiters) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (tokens.size() < kMaxTokens) {
    // Starting each token at the first non-delimiter skips runs of delimiters, so no empty token
    // appears. The clamp turns npos into the end of the text.
    const std::size_t begin = text.find_first_not_of(delimiters, at);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(delimiters, begin), text.size());
    tokens.push_back(text.substr(begin, end - begin));
    at = end;
  }
  return tokens;
}

VidPid ParseVidPid(std::string_view instanceId) {
  constexpr std::string_view kVid = "VID_";
  constexpr std::string_view kPid = "PID_";
  VidPid result;
  // A later VID_ or PID_ token overwrites an earlier one. A token past the ninth is never seen.
  for (const std::string_view token : CutTokens(instanceId, "\\#&")) {
    if (token.starts_with(kVid)) result.vid = std::string(token.substr(kVid.size()));
    if (token.starts_with(kPid)) result.pid = std::string(token.substr(kPid.size()));
  }
  return result;
}

std::string ParseSerialNumber(std::string_view instanceId) {
  constexpr std::size_t kMadeUpIdTokens = 3;
  const std::vector<std::string_view> parts = CutTokens(instanceId, "\\");
  if (parts.empty()) return {};
  const std::vector<std::string_view> tokens = CutTokens(parts.back(), "&");
  if (tokens.size() <= 1 || tokens.size() == kMadeUpIdTokens) return {};
  // For "...\AA00000000000489&0" the last part splits into two tokens, so this returns
  // "AA00000000000489".
  return std::string(tokens[tokens.size() - 2]);
}

}  // namespace zentrova::usb
