// Every machine file of the project, replayed through the Windows backend
// over the emulated Windows, gives what the simulated machine gives: the
// whole --json output (table, USB list, reports, command trace), offline
// and with the in-process service asked through WinINet, and the capture
// made that way replays to the same output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "app/run.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::platform::windows {
namespace {

namespace fs = std::filesystem;

struct Result {
  int code = 0;
  std::string out;
  std::string err;
};

Result RunCli(const std::vector<std::string>& args, const fs::path& root) {
  std::ostringstream out, err;
  DiskFiles files(root);
  const int code = app::RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

// A machine on the real clock stamps its status log, and its capture,
// with the time of the run: the times are not compared.
std::string WithoutTimeStamps(const std::string& out) {
  const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  return std::regex_replace(out, stamp, "<time>");
}

// A capture keeps what was answered, not how long it took: its replay
// spends no time on a slow device. The time a request took is left out of
// that comparison (a timed-out request is captured as one, and costs its
// time-out again on replay).
std::string WithoutElapsedTime(const std::string& out) {
  nlohmann::json json = nlohmann::json::parse(out);
  json.erase("elapsedMs");
  for (const char* key : {"commands", "nvmeCommands"}) {
    if (!json.contains(key)) continue;
    for (nlohmann::json& record : json[key]) record.erase("elapsedMs");
  }
  return WithoutTimeStamps(json.dump(2));
}

// A capture holds what the system answered, never a disk's blocks: its
// replay has no disk to write, so it offers no capacity verification.
std::string WithoutVerifyLabel(const std::string& out) {
  nlohmann::json json = nlohmann::json::parse(out);
  for (nlohmann::json& step : json["steps"]) step["labels"].erase("1030");
  return json.dump(2);
}

bool IsMachineFile(const fs::path& path) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("\"zentrova-machine/1\"") != std::string::npos;
}

// The machine files of examples/, tests/ and the reader's fuzz corpus.
std::vector<std::string> MachineFiles() {
  std::vector<std::string> files;
  const fs::path source(ZENTROVA_SOURCE_DIR);
  for (const char* folder : {"examples", "tests", "fuzz/corpus/machine_reader"}) {
    for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json" &&
          IsMachineFile(entry.path())) {
        files.push_back(entry.path().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class BothWays : public ::testing::TestWithParam<std::string> {};

TEST_P(BothWays, TheWindowsPathGivesWhatTheSimulatedMachineGives) {
  testing::ScratchDir dir;
  const std::string& machine = GetParam();
  const Result direct = RunCli({"--machine", machine, "--json", "--offline"}, dir.path());
  const Result windows =
      RunCli({"--machine", machine, "--json", "--offline", "--via-windows-api"}, dir.path());
  ASSERT_EQ(direct.code, 0) << direct.err;
  EXPECT_EQ(windows.code, direct.code);
  EXPECT_EQ(WithoutTimeStamps(windows.out), WithoutTimeStamps(direct.out));
  // The failure notes, and no handle left open.
  EXPECT_EQ(windows.err, direct.err);

  // Asking the in-process service: through the backend's WinINet client
  // over the emulated Windows, the same answers.
  const Result asked = RunCli({"--machine", machine, "--json"}, dir.path());
  const Result askedViaWindows =
      RunCli({"--machine", machine, "--json", "--via-windows-api"}, dir.path());
  ASSERT_EQ(asked.code, 0) << asked.err;
  EXPECT_EQ(askedViaWindows.code, asked.code);
  EXPECT_EQ(WithoutTimeStamps(askedViaWindows.out), WithoutTimeStamps(asked.out));
  EXPECT_EQ(askedViaWindows.err, asked.err);

  // A capture made through the Windows backend replays to the same output.
  const std::string capture = dir.File("capture.json");
  const Result captured = RunCli(
      {"--machine", machine, "--json", "--offline", "--via-windows-api", "--capture", capture},
      dir.path());
  ASSERT_EQ(captured.code, 0) << captured.err;
  const Result replayed = RunCli({"--machine", capture, "--json", "--offline"}, dir.path());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const Result capturedDirectly =
      RunCli({"--machine", machine, "--json", "--offline", "--capture", dir.File("direct.json")},
             dir.path());
  ASSERT_EQ(capturedDirectly.code, 0) << capturedDirectly.err;
  EXPECT_EQ(WithoutElapsedTime(replayed.out), WithoutElapsedTime(WithoutVerifyLabel(direct.out)));
  EXPECT_EQ(WithoutTimeStamps(dir.Read("capture.json")),
            WithoutTimeStamps(dir.Read("direct.json")));
}

INSTANTIATE_TEST_SUITE_P(MachineFiles, BothWays, ::testing::ValuesIn(MachineFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name =
                               fs::path(info.param).parent_path().filename().string() + "_" +
                               fs::path(info.param).stem().string();
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace zentrova::platform::windows
