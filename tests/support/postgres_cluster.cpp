/*
 * Sets up a throwaway PostgreSQL server for tests. It picks the highest-sorting installed server
 * binary folder, makes a private temporary directory, runs initdb into its "data" subfolder and
 * starts the server. The server listens only on a Unix socket in that directory, and the port
 * number names the socket file. Every server tool goes through Run, which prefixes the binary
 * folder and, when the process is root, wraps the command in runuser. Start and Stop keep running_
 * so that repeated calls do nothing, and the destructor stops the server before deleting the
 * directory.
 */
#include "support/postgres_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/http_test_server.h"

namespace zentrova::testing {

namespace {

constexpr const char* kPostgresUser = "postgres";

// Scans the version folders under the root and keeps the greatest path string among those holding
// bin/initdb. If the root is absent, the error overload yields no entries, so the result is
// nullopt.
std::optional<std::string> BinaryFolder() {
  const std::filesystem::path root = "/usr/lib/postgresql";
  std::error_code error;
  std::optional<std::string> newest;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
      if (!newest || entry.path().string() > *newest) newest = entry.path().string();
    }
  }
  if (!newest) return std::nullopt;
  return *newest + "/bin";
}

}  // namespace

std::optional<std::string> PostgresCluster::Missing() {
  if (!BinaryFolder())
    return "Debian's postgresql is not installed (no /usr/lib/postgresql/*/bin/initdb)";
  // Only a root process needs the postgres account; any other user runs the cluster as itself.
  if (::geteuid() == 0 && !::getpwnam(kPostgresUser))
    return "no postgres user to run the cluster as";
  return std::nullopt;
}

PostgresCluster::PostgresCluster() {
  if (auto missing = Missing()) throw std::runtime_error(*missing);
  binaries_ = *BinaryFolder();
  asPostgresUser_ = ::geteuid() == 0;
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a mutable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "zentrova-pg-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  dir_ = pattern;
  if (asPostgresUser_) {
    const passwd* user = ::getpwnam(kPostgresUser);
    // Under runuser, initdb and pg_ctl create "data" and "log" inside this directory, so postgres
    // must own it.
    if (::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw std::runtime_error("cannot hand the cluster directory to the postgres user");
    }
  }
  port_ = UnusedLoopbackPort();
  // The superuser is named zentrova with trust authentication, which Url and NewDatabase rely on
  // when they connect with no password.
  if (Run("initdb -D " + (dir_ / "data").string() +
          " -A trust -U zentrova --no-sync -E UTF8 --locale=C >/dev/null") != 0) {
    throw std::runtime_error("initdb failed");
  }
  Start();
}

PostgresCluster::~PostgresCluster() {
  Stop();
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}

// Returns std::system's raw status; callers treat any nonzero value as failure.
int PostgresCluster::Run(const std::string& command) const {
  const std::string full = binaries_ + "/" + command;
  if (!asPostgresUser_) return std::system(full.c_str());
  return std::system(("runuser -u postgres -- " + full).c_str());
}

void PostgresCluster::Start() {
  if (running_) return;
  // listen_addresses='' turns off TCP, so only the socket under -k exists; -F turns off fsync.
  const std::string options =
      "-k " + dir_.string() + " -c listen_addresses='' -p " + std::to_string(port_) + " -F";
  // With -w, pg_ctl returns only once the server is ready or has failed, so a zero status means it
  // accepts connections.
  if (Run("pg_ctl -D " + (dir_ / "data").string() + " -l " + (dir_ / "log").string() + " -o \"" +
          options + "\" -w start >/dev/null") != 0) {
    throw std::runtime_error("the PostgreSQL cluster did not start");
  }
  running_ = true;
}

void PostgresCluster::Stop() {
  if (!running_) return;
  // The stop status is ignored and running_ is cleared regardless, so the destructor never throws
  // from here.
  Run("pg_ctl -D " + (dir_ / "data").string() + " -m fast -w stop >/dev/null");
  running_ = false;
}

void PostgresCluster::Freeze() {
  const std::string pidFile = (dir_ / "data" / "postmaster.pid").string();
  // The first line of postmaster.pid is the postmaster's PID. With &&, the children are stopped
  // only after the parent was.
  std::system(
      ("pid=$(head -n1 " + pidFile + ") && kill -STOP $pid && pkill -STOP -P $pid").c_str());
}

void PostgresCluster::Thaw() {
  const std::string pidFile = (dir_ / "data" / "postmaster.pid").string();
  // The ';' resumes the parent even when pkill finds no children and returns nonzero.
  std::system(("pid=$(head -n1 " + pidFile + ") && pkill -CONT -P $pid; kill -CONT $pid").c_str());
}

std::string PostgresCluster::Url(const std::string& database) const {
  return "postgresql://zentrova@/" + database + "?host=" + dir_.string() +
         "&port=" + std::to_string(port_);
}

std::string PostgresCluster::NewDatabase() {
  // The pre-increment makes the first name test1, and names never repeat within one cluster.
  const std::string name = "test" + std::to_string(++databases_);
  if (Run("createdb -h " + dir_.string() + " -p " + std::to_string(port_) + " -U zentrova " +
          name) != 0) {
    throw std::runtime_error("createdb failed");
  }
  return Url(name);
}

}  // namespace zentrova::testing
