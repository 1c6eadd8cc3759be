// The zentrova-service program itself: its start-up line, its refusals to
// start, a client that goes away mid-request, and SIGTERM with no
// acknowledged observation lost.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "support/http_test_server.h"
#include "support/scratch_dir.h"

namespace zentrova::service_server {
namespace {

struct Started {
  pid_t pid = -1;
  FILE* out = nullptr;  // the program's standard output
  int port = 0;
};

// Runs the program with its standard output on a pipe (and, as root, as
// the unprivileged user `nobody` when `unprivileged`).
Started Start(const std::vector<std::string>& args, const std::string& errFile,
              bool unprivileged = false) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    std::FILE* err = std::fopen(errFile.c_str(), "w");
    if (err) ::dup2(fileno(err), STDERR_FILENO);
    ::close(pipeFds[0]);
    std::vector<std::string> all;
    if (unprivileged && ::geteuid() == 0) all = {"/usr/sbin/runuser", "-u", "nobody", "--"};
    all.push_back(ZENTROVA_SERVICE_BINARY);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  return {pid, ::fdopen(pipeFds[0], "r"), 0};
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The port of the "listening on HOST:PORT" line, or 0.
int ListeningPort(Started& s) {
  char line[256] = {};
  if (!std::fgets(line, sizeof line, s.out)) return 0;
  std::cmatch m;
  if (!std::regex_match(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"))) return 0;
  return std::stoi(m[1]);
}

std::int64_t StoredObservations(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM observations", -1, &stmt, nullptr);
  std::int64_t count = -1;
  if (stmt && sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

TEST(ServiceProgramTest, ServesUntilSigtermAndKeepsEveryAcknowledgedObservation) {
  zentrova::testing::ScratchDir dir;
  const std::string data = dir.File("data");
  Started s =
      Start({"--listen", "127.0.0.1:0", "--data", data, "--rate-limit", "0"}, dir.File("err"));
  const int port = ListeningPort(s);
  ASSERT_GT(port, 0) << ReadFile(dir.File("err"));

  // A client that sends half a request and goes away.
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string half = "GET /en/?CKV=1&Ver=1.5.6.6 HTTP/1.1\r\nHo";
  ASSERT_EQ(::send(sock, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  ::close(sock);

  httplib::Client client("127.0.0.1", port);
  int acknowledged = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string target =
        "/en/?VID=13FE&PID=3600&DriverVersion=8.07&SN=S" + std::to_string(i) +
        "&Vendor=Generic&ProductModel=Flash_Disk&MaxPower=200&CEC=Phison&Ver=1.5.6.6&FC=98DE9482"
        "&CEM=PS2251-07&CNS=1&CES=1&Align=1&capacity=65536";
    const auto response = client.Get(target.c_str());
    if (response && response->status == 200) ++acknowledged;
  }
  EXPECT_EQ(acknowledged, 40);
  EXPECT_EQ(client.Get("/healthz")->status, 200);

  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(Wait(s.pid), 0);
  std::fclose(s.out);
  EXPECT_NE(ReadFile(dir.File("err")).find("stopped"), std::string::npos);
  EXPECT_EQ(StoredObservations(data + "/observations.db"), acknowledged);
  const std::string log = ReadFile(dir.File("err"));
  EXPECT_EQ(log.find("SN=S1&"), std::string::npos) << "a serial in clear in the log";
}

TEST(ServiceProgramTest, RefusesToStartWithAClearMessage) {
  zentrova::testing::ScratchDir dir;
  // A port that is taken.
  testing::HttpTestServer taken([](const httplib::Request&, httplib::Response&) {});
  Started busy =
      Start({"--listen", "127.0.0.1:" + std::to_string(taken.port()), "--data", dir.File("d1")},
            dir.File("err1"));
  EXPECT_EQ(Wait(busy.pid), 1);
  std::fclose(busy.out);
  EXPECT_NE(ReadFile(dir.File("err1")).find("cannot start: cannot listen on 127.0.0.1:"),
            std::string::npos)
      << ReadFile(dir.File("err1"));

  // A database file that cannot be written (the program runs unprivileged,
  // so that even a root test run sees the file as read-only).
  const std::string data = dir.File("d2");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::create_directories(data);
  std::filesystem::permissions(data, std::filesystem::perms::all);
  {
    sqlite3* db = nullptr;
    sqlite3_open((data + "/observations.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::filesystem::permissions(data + "/observations.db", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
  std::filesystem::permissions(
      data, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec | std::filesystem::perms::others_write);
  Started readOnly = Start({"--listen", "127.0.0.1:0", "--data", data}, dir.File("err2"), true);
  EXPECT_EQ(Wait(readOnly.pid), 1);
  std::fclose(readOnly.out);
  const std::string err = ReadFile(dir.File("err2"));
  EXPECT_NE(err.find("cannot use the observation database"), std::string::npos) << err;
  EXPECT_NE(err.find("read-only"), std::string::npos) << err;

  Started badListen = Start({"--listen", "nowhere"}, dir.File("err3"));
  EXPECT_EQ(Wait(badListen.pid), 2);
  std::fclose(badListen.out);
  EXPECT_NE(ReadFile(dir.File("err3")).find("--listen takes HOST:PORT"), std::string::npos);
}

}  // namespace
}  // namespace zentrova::service_server
