#include "app/progress_line.h"

namespace zentrova::app {

bool ShowsProgressLine(bool errIsTerminal, bool verbose) { return errIsTerminal && !verbose; }

void ProgressLine::Show(const std::string& text) {
  if (text == shown_) return;
  // Blanks cover what a longer earlier line left.
  const std::size_t blanks = shown_.size() > text.size() ? shown_.size() - text.size() : 0;
  err_ << '\r' << text << std::string(blanks, ' ');
  if (text.empty()) err_ << '\r';
  err_ << std::flush;
  shown_ = text;
}

}  // namespace zentrova::app
