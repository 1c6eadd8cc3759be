#pragma once
// The scan's progress as the front ends show it while they wait: the
// dialogs poll it into their window's title, the command line writes it on
// standard error as one line that each update writes over ("\r") and the
// end wipes. The command line does so only on a terminal, so a pipe or a
// file receives exactly the bytes it always did.

#include <cstddef>
#include <ostream>
#include <string>

namespace zentrova::app {

// How often a front end looks at the progress while a request runs.
inline constexpr int kProgressPollMs = 250;

// Whether the command line shows its progress line: only when standard
// error is a terminal, and not with --verbose, whose diagnostic lines go
// there while the scan runs.
bool ShowsProgressLine(bool errIsTerminal, bool verbose);

class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err) {}

  // Writes `text` over the line shown so far; the empty text wipes it and
  // leaves the cursor at the start of the line.
  void Show(const std::string& text);

 private:
  std::ostream& err_;
  std::string shown_;
};

}  // namespace zentrova::app
