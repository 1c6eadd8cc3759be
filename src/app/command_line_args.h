#pragma once
// The program's arguments as 8-bit strings: on Windows read from the
// UTF-16 command line and converted to UTF-8 (argv would hold them in the
// ANSI code page, and a name outside it as question marks); elsewhere
// argv's bytes as they are.

#include <string>
#include <vector>

namespace zentrova::app {

// Without the program's own name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace zentrova::app
