// What the command line says when something goes wrong: every error names
// the program and its reason, a --site that cannot be reached is told once,
// and with --json every outcome, errors included, is a JSON object with
// its format version and messages.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/json_envelope.h"
#include "app/run.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result RunCli(const std::vector<std::string>& args, const std::filesystem::path& root = {}) {
  std::ostringstream out, err;
  platform::DiskFiles files(root);
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A loopback port nothing listens on: bound, then let go.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

TEST(ExitsTest, EveryErrorNamesTheProgramAndTheReasonAndWithJsonIsAnObjectToo) {
  testing::ScratchDir scratch;
  const std::string nowhere = scratch.File("no-such-dir/out");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string error;  // a part of the one message
    std::string level = "error";
  };
  const Case cases[] = {
      {{"--no-such-option"}, 2, "--no-such-option"},
      {{"--machine", "/no/such/machine.json"}, 2, "/no/such/machine.json"},
      {{"--machine", kDemo, "--trace", nowhere},
       0,
       "cannot write the trace file " + nowhere + ": No such file or directory",
       "warning"},
      {{"--machine", kDemo, "--capture", nowhere},
       1,
       "cannot write the capture file " + nowhere + ": No such file or directory"},
      {{"--machine", kDemo, "--capture", scratch.path().string()}, 1, "Is a directory"},
  };
  for (const Case& c : cases) {
    const std::string what = c.args[0] + " " + c.args.back();
    const Result text = RunCli(c.args, scratch.path());
    EXPECT_EQ(text.code, c.code) << what;
    ASSERT_FALSE(text.err.empty()) << what;
    EXPECT_TRUE(text.err.starts_with("zentrova: ")) << text.err;
    EXPECT_NE(text.err.find(c.error), std::string::npos) << text.err;

    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const Result asJson = RunCli(args, scratch.path());
    EXPECT_EQ(asJson.code, c.code) << what;
    const json out = json::parse(asJson.out);
    EXPECT_EQ(out["jsonFormatVersion"], json({kJsonFormatMajor, kJsonFormatMinor})) << what;
    ASSERT_FALSE(out["messages"].empty()) << what;
    const json& error = out["messages"].back();
    EXPECT_EQ(error["level"], c.level) << what;
    EXPECT_NE(error["text"].get<std::string>().find(c.error), std::string::npos) << error;
    // A run that ends in the error prints the error alone; a trace that
    // cannot be written still leaves the result.
    EXPECT_EQ(out.contains("steps"), c.code == 0) << what;
    if (c.code != 0) {
      EXPECT_EQ(out["exitStatus"], c.code) << what;
    }
  }
}

TEST(ExitsTest, ASiteThatCannotBeReachedIsToldOnceWithTheReason) {
  const std::string site = "http://www.test.localhost:" + std::to_string(ClosedPort()) + "/";
  const Result r = RunCli({"--machine", kDemo, "--site", site, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(std::ranges::count_if(lines,
                                  [](const std::string& line) {
                                    return line.find("web service") != std::string::npos;
                                  }),
            1)
      << r.err;
  const auto told = std::ranges::find_if(
      lines, [](const std::string& line) { return line.find("web service") != std::string::npos; });
  EXPECT_TRUE(told->starts_with("zentrova: warning: the web service of --site did not answer ("))
      << *told;
  EXPECT_NE(told->find("the first: "), std::string::npos) << *told;
  EXPECT_FALSE(told->ends_with("the first: ); the reports lack what it adds")) << *told;

  const json out = json::parse(r.out);
  const json& messages = out["messages"];
  EXPECT_TRUE(std::ranges::any_of(messages, [&](const json& m) {
    return m["level"] == "warning" && "zentrova: warning: " + m["text"].get<std::string>() == *told;
  })) << messages;
  // Without --site nothing is asked over the network, and nothing is told.
  const Result local = RunCli({"--machine", kDemo});
  EXPECT_EQ(local.err.find("web service"), std::string::npos) << local.err;
}

TEST(ExitsTest, VersionAndHelpSayWhatIsTrue) {
  const Result version = RunCli({"--version"});
  EXPECT_EQ(version.out, "zentrova 1.5.6.6\n");  // the version the service has always been sent

  const Result help = RunCli({"--help"});
  EXPECT_NE(help.out.find("nothing leaves this computer"), std::string::npos) << help.out;
  for (const char* hint : {"TEXT", ":FILE", ":DIR"}) {
    EXPECT_EQ(help.out.find(hint), std::string::npos) << hint << " in\n" << help.out;
  }
}

}  // namespace
}  // namespace zentrova::app
