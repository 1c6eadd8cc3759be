#pragma once
// The command line of `zentrova`.

#include <optional>
#include <string>
#include <vector>

namespace zentrova::app {

struct Options {
  std::optional<std::string> machine;  // --machine FILE
  bool json = false;                   // --json
  std::optional<std::string> trace;    // --trace FILE
  std::optional<std::string> capture;  // --capture FILE
  bool debugLog = false;               // --debug-log
  std::vector<std::string> dump;       // --dump CATEGORY[,CATEGORY...]
  bool verbose = false;                // --verbose
  std::optional<std::string> site;     // --site URL (checked: an http address of a www. host)
  bool offline = false;                // --offline
  std::optional<std::string> images;   // --images DIR (else $ZENTROVA_IMAGES)
};

// The outcome of reading the command line: options to run with, or an exit
// code with the text to show (help and version on standard output, errors
// on standard error).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exitCode = 0;
  std::string out;
  std::string err;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace zentrova::app
