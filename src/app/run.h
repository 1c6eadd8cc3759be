#pragma once
// The command-line program as a function, so tests can run it in-process.

#include <ostream>
#include <string>
#include <vector>

namespace zentrova::app {

// Exit codes: 0 done, 2 bad options or a machine file that cannot be used.
int RunZentrova(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zentrova::app
