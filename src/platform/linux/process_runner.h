#pragma once
// Runs a program as a child process with its standard output and standard
// error read through pipes, and finds the programs installed beside this one.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/program_runner.h"

namespace zentrova::platform::linux_backend {

class ProcessRunner final : public ProgramRunner {
 public:
  // Output beyond `limit` bytes a stream is read and dropped, and the run
  // counts as failed (exit code -1).
  explicit ProcessRunner(std::size_t limit = kDefaultLimit) : limit_(limit) {}
  ProgramOutcome Run(const std::vector<std::string>& argv) override;

  static constexpr std::size_t kDefaultLimit = 256u << 20;

 private:
  std::size_t limit_;
};

// The absolute path of the program `name` in the folder of the running
// program, or in its parent folder (the build tree keeps the dialog one
// level below the command line); `name` itself when neither holds it.
std::string ProgramBesideThisOne(const std::string& name);

}  // namespace zentrova::platform::linux_backend
