#pragma once
// The command-line program as a function, so tests can run it in-process.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zentrova::app {

// Exit codes: 0 done; 1 the capture file cannot be written; 2 bad options,
// a DEVICE that chooses no drive, or a machine file (or one of its events)
// that cannot be used; --verify-capacity has codes of its own
// (verify_capacity.h). The log
// file, the program images and the trace and capture files are reached
// through `files`. `errIsTerminal`: `err` is a terminal, which shows the
// scan's progress (progress_line.h).
// `in`: the terminal a typed answer comes from (--verify-capacity asks for
// consent), or nullptr.
int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                platform::Files& files, bool errIsTerminal = false, std::istream* in = nullptr);

// The same, with the files of the current directory.
int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool errIsTerminal = false, std::istream* in = nullptr);

}  // namespace zentrova::app
