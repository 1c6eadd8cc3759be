/*
 * Runs a program with stdin from /dev/null and stdout and stderr captured through two
 * close-on-exec pipes, then waits for it. Run spawns the child with posix_spawnp and closes the
 * parent's write ends. It drains both pipes with ReadBoth until each reaches end of file, and only
 * then reaps the child. ProgramBesideThisOne resolves a helper's path from /proc/self/exe.
 */
#include "platform/linux/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

extern char** environ;

namespace zentrova::platform::linux_backend {

namespace {

// A pipe whose ends are closed when it goes.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return read >= 0; }
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Reads both pipes until the child has closed them; bytes beyond `limit`
// a stream are dropped and reported.
bool ReadBoth(Pipe& out, Pipe& err, std::string& output, std::string& errors, std::size_t limit) {
  bool within = true;
  // A stream whose read returns end of file or an error gets fd -1, which poll ignores; the loop
  // ends once both are -1.
  std::array<pollfd, 2> fds{{{out.read, POLLIN, 0}, {err.read, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&output, &errors};
  std::array<char, 65536> chunk;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        continue;
      }
      // An over-limit chunk has still been read, so the child never blocks on a full pipe, but it
      // is dropped and the run is marked as not within the limit.
      if (sinks[i]->size() + static_cast<std::size_t>(n) > limit) {
        within = false;
        continue;
      }
      sinks[i]->append(chunk.data(), static_cast<std::size_t>(n));
    }
  }
  return within;
}

}  // namespace

ProgramOutcome ProcessRunner::Run(const std::vector<std::string>& argv) {
  ProgramOutcome outcome;
  if (argv.empty()) return outcome;
  Pipe out, err;
  if (!out.ok() || !err.ok()) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  outcome.started = true;
  // The parent's copies of the write ends must close before reading, or ReadBoth would never see
  // end of file.
  out.CloseWrite();
  err.CloseWrite();
  const bool within = ReadBoth(out, err, outcome.output, outcome.errors, limit_);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // exitCode keeps the value ProgramOutcome gives it when output overflowed or the child did not
  // exit normally, for example when a signal killed it.
  if (within && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

std::string ProgramBesideThisOne(const std::string& name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  // Tries the running program's folder, then its parent: for /opt/z/bin/tool it checks
  // /opt/z/bin/name, then /opt/z/name.
  for (const std::filesystem::path& folder :
       {self.parent_path(), self.parent_path().parent_path()}) {
    const std::filesystem::path candidate = folder / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return name;
}

}  // namespace zentrova::platform::linux_backend
