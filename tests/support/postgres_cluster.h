#pragma once
// A throwaway PostgreSQL cluster for tests: initdb in a temporary
// directory, run as an unprivileged user (the "postgres" system user when
// the tests run as root), reached over a Unix socket in that directory
// only, stopped and removed at the end.

#include <filesystem>
#include <optional>
#include <string>

namespace zentrova::testing {

class PostgresCluster {
 public:
  // Why no cluster can run here (Debian's postgresql is not installed),
  // or nothing when it can.
  static std::optional<std::string> Missing();

  // Starts the cluster; throws std::runtime_error when it cannot.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A fresh, empty database; its postgresql:// address.
  std::string NewDatabase();
  // The address of a database by name.
  std::string Url(const std::string& database) const;

  void Stop();
  void Start();
  // Stops every process of the cluster where it stands (SIGSTOP), as a
  // database that hangs does, and lets them go on (SIGCONT).
  void Freeze();
  void Thaw();

 private:
  int Run(const std::string& command) const;

  std::filesystem::path dir_;
  std::string binaries_;
  bool asPostgresUser_ = false;
  int port_ = 0;
  int databases_ = 0;
  bool running_ = false;
};

}  // namespace zentrova::testing
