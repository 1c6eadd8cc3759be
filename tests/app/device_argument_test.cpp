// DEVICE names on the command line of a machine file: only the chosen
// drives are inspected, listed and reported, and a name that chooses none
// stops the run before anything is printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

// Checks how drive names given after the options choose drives from a machine file. Each test
// calls RunZentrova through RunCli and reads its exit code and both streams. A chosen drive is
// compared with a machine file cut down to that drive alone, which WriteDemoWithOnly writes. The
// text list, a drive that only arrives by event, and names that choose nothing (exit code 2) are
// each checked.
const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Each call makes its own ScratchDir and DiskFiles over it.
Result RunCli(std::vector<std::string> args) {
  testing::ScratchDir scratch;
  platform::DiskFiles files(scratch.path());
  std::ostringstream out, err;
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

// The demo machine with the drive of `root` alone, written to `path`.
void WriteDemoWithOnly(const std::string& root, const std::filesystem::path& path) {
  std::ifstream in(kDemo);
  json machine = json::parse(in);
  json drives = json::array();
  // Keeps only drives whose root string equals `root` exactly, such as "F:\\". Other keys of the
  // machine stay as they are, and a root that matches nothing leaves an empty drive list.
  for (const json& drive : machine["drives"]) {
    if (drive["root"] == root) drives.push_back(drive);
  }
  machine["drives"] = drives;
  std::ofstream(path) << machine.dump(2);
}

TEST(DeviceArgument, TheChosenDriveIsInspectedAsIfItWereTheOnlyOne) {
  testing::ScratchDir scratch;
  const std::filesystem::path alone = scratch.path() / "f-alone.json";
  WriteDemoWithOnly("F:\\", alone);
  // The reference run uses the cut-down file and names no drive, so its table must hold exactly
  // one row.
  const Result expected = RunCli({"--machine", alone.string(), "--offline", "--json"});
  ASSERT_EQ(expected.code, 0) << expected.err;
  const json only = json::parse(expected.out);
  ASSERT_EQ(only["table"].size(), 1u);
  EXPECT_FALSE(only["commands"].empty());
  // The colon form, the bare lower-case letter and the full root must each give JSON equal to the
  // reference run.
  for (const char* name : {"F:", "f", "F:\\"}) {
    const Result r = RunCli({"--machine", kDemo, "--offline", "--json", name});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), only) << name;
  }
}

TEST(DeviceArgument, TheTextOutputListsAndReportsOnlyTheChosenDrives) {
  // The names come in three spellings and out of letter order, yet the list must open with D: at
  // offset 0 and hold 3 entries.
  const Result r = RunCli({"--machine", kDemo, "--offline", "F:", "d", "g:\\"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("Local devices list(3):\n  [D:\\]"), 0u) << r.out;
  EXPECT_NE(r.out.find("\n==== [F:\\] "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n==== [G:\\] "), std::string::npos) << r.out;
  // An unchosen drive must not appear anywhere in the text, in the list or in a report.
  for (const char* other : {"[C:\\]", "[E:\\]", "[H:\\]"}) {
    EXPECT_EQ(r.out.find(other), std::string::npos) << other;
  }
}

TEST(DeviceArgument, ALetterAnEventBringsCanBeChosen) {
  testing::ScratchDir scratch;
  const std::filesystem::path file = scratch.path() / "arrival.json";
  std::ofstream(file) << R"({
  "drives": [
    { "root": "E:\\", "driveType": 2, "totalBytes": 8002732032,
      "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 } } ],
  "events": [ { "arrive": { "root": "F:\\", "driveType": 2, "totalBytes": 1073741824,
      "descriptor": { "busType": 7, "vendor": "Late", "product": "Stick", "revision": "1.00" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 2, "partitionNumber": 1 } } } ] })";
  // F: is not on the machine when the run starts; it comes only through the arrive event, and
  // choosing it still succeeds.
  const Result r = RunCli({"--machine", file.string(), "--offline", "--json", "F:"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json steps = json::parse(r.out)["steps"];
  // One step covers the drives at the start and the other follows the arrival.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_TRUE(steps[0]["list"].empty());  // E: is not chosen
  ASSERT_EQ(steps[1]["list"].size(), 1u);
  EXPECT_EQ(steps[1]["list"][0].get<std::string>().rfind("[F:\\]", 0), 0u) << steps[1]["list"];
}

TEST(DeviceArgument, ANameThatChoosesNoDriveStopsTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // "F" is a valid name, so the second case shows that one bad name stops the run even when the
  // others are good.
  const Case cases[] = {
      {{"Z:"}, "zentrova: Z:: no such drive\n"},
      {{"F", "y"}, "zentrova: y: no such drive\n"},
#ifdef _WIN32
      // Windows command lines take "/name" for an option.
      {{"--json", "/dev/sdb"},
       "zentrova: The following argument was not expected: /dev/sdb\n"
       "Run with --help for more information.\n"},
#else
      {{"--json", "/dev/sdb"}, "zentrova: /dev/sdb: not a drive letter\n"},
#endif
      {{"--via-windows-api", "z"}, "zentrova: z: no such drive\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--machine", kDemo, "--offline"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = RunCli(args);
    EXPECT_EQ(r.code, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    // With --json the error is an object of its own on standard output.
    const bool json = std::ranges::find(c.args, "--json") != c.args.end();
    // Without --json, standard output must stay empty.
    EXPECT_EQ(r.out.empty(), !json) << c.err;
    if (json) {
      // The message text is the standard-error line without "zentrova: " and the newline. In the
      // two-line Windows case, it matches the first line only.
      const std::string text = nlohmann::json::parse(r.out)["messages"][0]["text"];
      EXPECT_TRUE(c.err.starts_with("zentrova: " + text + "\n")) << text;
    }
  }
}

}  // namespace
}  // namespace zentrova::app
