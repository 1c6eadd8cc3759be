// zentrova-service over real HTTP on loopback, with the program itself as
// the client.

#include "app/service/server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/run.h"
#include "support/scratch_dir.h"

namespace zentrova::service_server {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server in this process, serving from a fresh data directory.
class RunningServer {
 public:
  explicit RunningServer(const std::filesystem::path& data, double ratePerSecond = 0,
                         const std::function<void(ServerOptions&)>& more = {}) {
    ServerOptions options;
    options.port = 0;
    options.dataDir = data;
    options.ratePerSecond = ratePerSecond;
    options.rateBurst = ratePerSecond;
    if (more) more(options);
    server_ = std::make_unique<Server>(options, log_);
    std::string error;
    if (!server_->Bind(error)) throw std::runtime_error(error);
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~RunningServer() {
    server_->Stop();
    thread_.join();
  }
  int port() const { return server_->port(); }
  std::string Site() const { return "http://www.test.localhost:" + std::to_string(port()) + "/"; }
  Server& server() { return *server_; }
  std::string Log() const { return log_.str(); }

 private:
  std::ostringstream log_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

std::string Zentrova(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = app::RunZentrova(args, out, err);
  EXPECT_EQ(code, 0) << err.str();
  return out.str();
}

// The Phison disk of the VM machine with its serial changed and no answer
// to any vendor command: the probes cannot name its controller.
std::string UnprobedTwin(const zentrova::testing::ScratchDir& dir) {
  nlohmann::json machine =
      nlohmann::json::parse(ReadFile(ZENTROVA_SOURCE_DIR "/tests/vm/machines/phison-flash.json"));
  machine["devices"]["phison-disk"]["scsi"] = nlohmann::json::array();
  std::string text = machine.dump();
  text = std::regex_replace(text, std::regex("0701275CC1A3A618", std::regex::icase),
                            "1111222233334444");
  const std::string path = dir.File("twin.json");
  std::ofstream(path) << text;
  return path;
}

TEST(ServerTest, ControllerReportedByOneDeviceNamesItForAnotherOfTheSameKind) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data");
  const std::string twin = UnprobedTwin(dir);

  const std::string before = Zentrova({"--machine", twin, "--site", server.Site()});
  EXPECT_NE(before.find("Controller      : not known"), std::string::npos) << before;

  const std::string probed =
      Zentrova({"--machine", ZENTROVA_SOURCE_DIR "/tests/vm/machines/phison-flash.json", "--site",
                server.Site()});
  EXPECT_NE(probed.find("Controller      : Phison"), std::string::npos) << probed;

  const std::string after = Zentrova({"--machine", twin, "--site", server.Site()});
  EXPECT_NE(after.find("Controller      : Phison\nController model: PS2251"), std::string::npos)
      << after;
  EXPECT_NE(after.find("Reported by     : 1 of 1 devices with VID 13FE and PID 3600"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("/tools/mass/Phison/"), std::string::npos);
  EXPECT_GE(server.server().store().ObservationCount(), 3);
  EXPECT_EQ(server.server().metrics().ObservationsStored(),
            server.server().store().ObservationCount());
  // The serial never reaches the log in clear.
  EXPECT_EQ(server.Log().find("1111222233334444"), std::string::npos);
  EXPECT_EQ(server.Log().find("0701275CC1A3A618"), std::string::npos);
}

TEST(ServerTest, AStickFoundFakeWarnsTheNextOwnerOfOneOfItsKind) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data");
  std::ostringstream out, err;
  const int code =
      app::RunZentrova({"--machine", ZENTROVA_SOURCE_DIR "/tests/capacity/machines/usb-fake.json",
                        "--verify-capacity", "E:", "--yes", "--data-dir", dir.File("journal"),
                        "--site", server.Site()},
                       out, err);
  EXPECT_EQ(code, 4) << err.str();
  EXPECT_NE(out.str().find("Web service  : told of this verdict"), std::string::npos) << out.str();

  const std::string report = Zentrova({"--machine", UnprobedTwin(dir), "--site", server.Site()});
  EXPECT_NE(report.find("Capacity check  : 1 of 1 verified devices with VID 13FE and PID 3600 "
                        "hold less than they claim"),
            std::string::npos)
      << report;
}

TEST(ServerTest, EveryLinkOfTheDemoReportsOpensARealPage) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data");
  const std::string reports = Zentrova(
      {"--machine", ZENTROVA_SOURCE_DIR "/examples/demo-machine.json", "--site", server.Site()});
  const std::string origin = "http://www.test.localhost:" + std::to_string(server.port());
  std::set<std::string> paths;
  const std::regex address("http://[a-z.]+localhost:[0-9]+(/[^ \r\n]*)");
  for (auto it = std::sregex_iterator(reports.begin(), reports.end(), address);
       it != std::sregex_iterator(); ++it) {
    paths.insert((*it)[1]);
  }
  // The keyword links of the reports and the labels of the dialog.
  for (const std::string path :
       {"/t/4k%E5%AF%B9%E9%BD%90/", "/technology/mass/AlcorMP_AU_FC_SC.html", "/t/SMART/",
        "/t/trim/", "/t/ncq/", "/t/apm/", "/t/aam/", "/t/48%E4%BD%8D%E5%AF%BB%E5%9D%80/",
        "/zentrova_en.exe", "/?Zentrova", "/tools/others/duiqi.html", "/forum-31-1.html"}) {
    paths.insert(path);
  }
  EXPECT_GE(paths.size(), 20u);
  httplib::Client client("127.0.0.1", server.port());
  for (const std::string& path : paths) {
    const auto response = client.Get(path.c_str());
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
  }
  const auto report =
      client.Get("/ByReport.php?V=13FE&P=3600&DV=8.07&SN=X&PM=Flash_Disk&MP=200&VR=1.5.6.6");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
}

TEST(ServerTest, OperationsEndpointsBoundsAndRateLimit) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data", 5);
  httplib::Client client("127.0.0.1", server.port());
  EXPECT_EQ(client.Get("/healthz")->status, 200);
  const auto metrics = client.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("zentrova_service_request_duration_seconds_bucket"),
            std::string::npos);
  EXPECT_NE(metrics->body.find("zentrova_service_observations_stored_total 0"), std::string::npos);
  EXPECT_EQ(client.Get(("/en/?" + std::string(3000, 'A')).c_str())->status, 414);
  EXPECT_EQ(client.Get("/en/?nothing")->status, 400);
  int limited = 0;
  for (int i = 0; i < 20; ++i) {
    const auto response = client.Get("/en/?CKV=1&Ver=1.5.6.6");
    if (response && response->status == 429) ++limited;
  }
  EXPECT_GT(limited, 0);
  EXPECT_EQ(server.server().store().ObservationCount(), 0);
}

// A Range is ignored (the whole answer, 200); a Host that names another
// site never reaches a page's links; X-Forwarded-For counts only from a
// trusted proxy.
TEST(ServerTest, RangeHostAndForwardedForCannotMislead) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data", 2,
                       [](ServerOptions& o) { o.trustedProxies = {"127.0.0.1"}; });
  httplib::Client client("127.0.0.1", server.port());
  const auto whole = client.Get("/healthz", {{"Range", "bytes=0-0"}});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "ok\n");

  const char* page = "/ByReport.php?V=13FE&P=3600&DV=8.07&SN=X&PM=Flash_Disk&MP=200&VR=1.5.6.6";
  const auto foreign =
      client.Get(page, {{"Host", "evil.example:" + std::to_string(server.port())}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->body.find("evil.example"), std::string::npos);
  EXPECT_NE(foreign->body.find("http://127.0.0.1:" + std::to_string(server.port())),
            std::string::npos);

  // Through the trusted proxy each forwarded client has its own allowance.
  int limited = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string forwarded = "198.51.100." + std::to_string(i) + ", 127.0.0.1";
    const auto r = client.Get("/healthz", {{"X-Forwarded-For", forwarded}});
    if (r && r->status == 429) ++limited;
  }
  EXPECT_EQ(limited, 0);
}

TEST(ServerTest, APublicAddressIsWhatThePagesLinkTo) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data", 0,
                       [](ServerOptions& o) { o.publicAddress = "https://zentrova.example.org/"; });
  httplib::Client client("127.0.0.1", server.port());
  const auto r =
      client.Get("/ByReport.php?V=13FE&P=3600&DV=8.07&SN=X&PM=Flash_Disk&MP=200&VR=1.5.6.6");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("https://zentrova.example.org/"), std::string::npos);
  EXPECT_EQ(r->body.find("127.0.0.1"), std::string::npos);
}

TEST(EmbeddedServiceTest, WithoutASiteTheProgramAnswersItselfAndOfflineSendsNothing) {
  const std::string machine = ZENTROVA_SOURCE_DIR "/tests/vm/machines/phison-flash.json";
  const std::string embedded = Zentrova({"--machine", machine});
  EXPECT_NE(embedded.find("Density per CE  : 64 Gbit (8 GiB)\nDies per CE     : 2"),
            std::string::npos)
      << embedded;
  EXPECT_NE(embedded.find("Capacity check: "), std::string::npos);
  EXPECT_NE(embedded.find("Version check   : Zentrova 1.5.6.6 is the latest version"),
            std::string::npos);
  EXPECT_EQ(embedded.find("Open Network"), std::string::npos);

  const std::string offline = Zentrova({"--machine", machine, "--offline"});
  EXPECT_NE(offline.find("(Open Network for more information)"), std::string::npos) << offline;
  EXPECT_EQ(offline.find("Capacity check"), std::string::npos);
  EXPECT_EQ(offline.find("Version check"), std::string::npos);
}

TEST(ServerTest, DataDirectoryThatCannotBeMadeStopsTheStart) {
  zentrova::testing::ScratchDir dir;
  std::ofstream(dir.File("file")) << "x";
  ServerOptions options;
  options.dataDir = dir.path() / "file" / "data";
  std::ostringstream log;
  try {
    Server server(options, log);
    FAIL() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("data directory"), std::string::npos) << e.what();
  }
}

// Reports that fail make /healthz fail with the store's reason, and both
// the log and health recover with the next write that succeeds.
TEST(ServerTest, HealthTellsWhetherTheStoreTakesObservations) {
  zentrova::testing::ScratchDir dir;
  RunningServer server(dir.path() / "data");
  httplib::Client client("127.0.0.1", server.port());
  const std::string report =
      "/en/?VID=090C&PID=1000&DriverVersion=1100&SN=S1&Vendor=V"
      "&ProductModel=M&MaxPower=200&CEC=&Ver=1.5.6.6";
  EXPECT_EQ(client.Get("/healthz")->status, 200);
  EXPECT_EQ(client.Get("/metrics")->status, 200);

  sqlite3* peer = nullptr;
  sqlite3_open((dir.path() / "data" / "observations.db").c_str(), &peer);
  auto run = [peer](const char* sql) {
    ASSERT_EQ(sqlite3_exec(peer, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(peer);
  };
  run("CREATE TRIGGER full BEFORE INSERT ON observations"
      " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  EXPECT_EQ(client.Get(report.c_str())->status, 503);
  const auto unhealthy = client.Get("/healthz");
  EXPECT_EQ(unhealthy->status, 503);
  EXPECT_EQ(unhealthy->body,
            "unhealthy: the last write failed: the observation store failed: database or disk "
            "is full\n");
  run("DROP TRIGGER full");
  sqlite3_close(peer);
  EXPECT_EQ(client.Get(report.c_str())->status, 200);
  EXPECT_EQ(client.Get("/healthz")->status, 200);

  const std::string log = server.Log();
  EXPECT_NE(log.find(" 503 "), std::string::npos) << log;
  EXPECT_NE(log.find("store: the observation store failed: database or disk is full\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("GET /healthz 503 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /metrics 200 "), std::string::npos) << log;
  EXPECT_EQ(log.find(" -1 "), std::string::npos) << log;
}

TEST(ServerTest, StartKeepsTheDataAndThePasswordToItself) {
  zentrova::testing::ScratchDir dir;
  auto startError = [](const ServerOptions& options) -> std::string {
    std::ostringstream log;
    try {
      Server server(options, log);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return {};
  };
  ServerOptions options;
  options.dataDir = dir.path() / "made" / "data";
  EXPECT_EQ(startError(options), "");
  EXPECT_EQ(std::filesystem::status(options.dataDir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // An empty database file in a data directory that was there before.
  std::filesystem::resize_file(options.dataDir / "observations.db", 0);
  EXPECT_NE(startError(options).find("observations.db is an empty file"), std::string::npos);

  // A mistyped setting, and one that libpq quotes because it cannot parse it.
  options.dataDir = dir.path() / "other";
  for (const std::string url :
       {"postgresq://zentrova:hunter2@db.example/obs", "host=db password=hunter2 user=z",
        "mysql://db.example/obs?user=z&Password=hunter2", "postgresql://z:hunter2@[::1/obs"}) {
    options.database = url;
    const std::string error = startError(options);
    EXPECT_NE(error.find(url.starts_with("postgresql") ? "in URI" : "--database takes"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    EXPECT_NE(error.find("****"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zentrova::service_server
