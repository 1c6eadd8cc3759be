#include <iostream>

#include "app/command_line_args.h"
#include "app/console_output.h"
#include "app/run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A terminal on standard error shows the scan's progress.
bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

// A terminal on standard input can answer a question.
bool StandardInputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on every other system: no "\r\n" for each "\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::vector<std::string> args = zentrova::app::CommandLineArguments(argc, argv);
#ifdef _WIN32
  const zentrova::app::ConsoleOutput consoleOut(std::cout, STD_OUTPUT_HANDLE);
  const zentrova::app::ConsoleOutput consoleErr(std::cerr, STD_ERROR_HANDLE);
#endif
  return zentrova::app::RunZentrova(args, std::cout, std::cerr, StandardErrorIsTerminal(),
                                    StandardInputIsTerminal() ? &std::cin : nullptr);
}
