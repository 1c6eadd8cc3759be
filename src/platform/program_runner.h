#pragma once
// Running another program and taking what it writes: how the dialog reaches
// the controller details as administrator (pkexec and the command line)
// without running as root itself.

#include <string>
#include <vector>

namespace zentrova::platform {

struct ProgramOutcome {
  bool started = false;  // false: the program could not be started (not installed)
  int exitCode = -1;     // its exit status; -1 when a signal ended it
  std::string output;    // standard output
  std::string errors;    // standard error
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs argv (argv[0] is looked up on PATH) and waits for it to end.
  virtual ProgramOutcome Run(const std::vector<std::string>& argv) = 0;
};

}  // namespace zentrova::platform
