#pragma once
// Parsing of device instance IDs such as
//   USB\VID_090C&PID_1000\AA00000000000489
//   USBSTOR\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\AA00000000000489&0

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::usb {

// A cut yields at most this many tokens.
inline constexpr std::size_t kMaxTokens = 9;

// The non-empty pieces of `text` between any of the `delimiters`, at most
// kMaxTokens of them.
std::vector<std::string_view> CutTokens(std::string_view text, std::string_view delimiters);

// The VID and PID texts of an instance ID: the rest of the last token that
// begins with "VID_" or "PID_" (tokens cut at "\", "#" and "&"). Absent
// when no token begins so.
struct VidPid {
  std::optional<std::string> vid;
  std::optional<std::string> pid;
};
VidPid ParseVidPid(std::string_view instanceId);

// The serial number part of a disk's instance ID: the next-to-last "&"
// token of the last "\" token; empty when that token has one or exactly
// three "&" tokens (an ID the system made up for a device without a serial
// number).
std::string ParseSerialNumber(std::string_view instanceId);

}  // namespace zentrova::usb
