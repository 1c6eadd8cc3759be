#pragma once
// The command line of `zentrova`: the options both programs share
// (startup.h) and the command line's own output options.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"

namespace zentrova::app {

// The --capture value that sends the machine file to standard output.
inline constexpr std::string_view kCaptureToOutput = "-";

struct Options : SharedOptions {
  bool json = false;                          // --json
  std::optional<std::string> trace;           // --trace FILE
  std::optional<std::string> capture;         // --capture FILE
  bool verbose = false;                       // --verbose
  bool healthExit = false;                    // --health-exit (health_exit.h)
  std::vector<std::string> devices;           // DEVICE...: the drives to inspect (none: all)
  std::optional<std::string> verifyCapacity;  // --verify-capacity DEVICE
  bool yes = false;                           // --yes: consent to write to that disk
  std::optional<std::string> dataDir;         // --data-dir DIR: the journal's and history's folder
  bool history = false;                       // --history: list the disks' health history
  // No option: set by the program when it shows the scan's progress on
  // standard error (progress_line.h).
  bool progressLine = false;
};

// The outcome of reading the command line: options to run with, or an exit
// code with the text to show (help and version on standard output, errors
// on standard error).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exitCode = 0;
  std::string out;
  std::string err;
  std::string error;  // the error alone, for the JSON output
  // --json was among the arguments, even when they could not be read: an
  // error is then told in JSON on standard output too.
  bool json = false;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace zentrova::app
