// The health of each drive on the command line: the "health" key of
// --json with its verdict, reasons and readings, and the bits
// --health-exit adds to the exit status.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/health_exit.h"
#include "app/run.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

// The demo machine file in the source tree, found through the ZENTROVA_SOURCE_DIR macro.
const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Runs the command line in this process, with DiskFiles rooted at the scratch folder, and returns
// the exit status and both captured streams.
Result RunCli(const std::vector<std::string>& args, const testing::ScratchDir& scratch) {
  std::ostringstream out, err;
  platform::DiskFiles files(scratch.path());
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

// Finds the entry of "devices" whose "letter" matches. When no drive matches, it records a test
// failure and returns an empty object so the test goes on to its other checks.
json DeviceOf(const json& out, const std::string& letter) {
  for (const json& device : out.at("devices")) {
    if (device.at("letter") == letter) return device;
  }
  ADD_FAILURE() << "no device " << letter;
  return json::object();
}

// Runs `file`, the demo unless another is given, offline with --json. It expects exit 0 and parses
// standard output, so output that is not JSON throws.
json DemoJson(const testing::ScratchDir& scratch, const std::string& file = kDemo) {
  const Result r = RunCli({"--machine", file, "--json", "--offline"}, scratch);
  EXPECT_EQ(r.code, 0) << r.err;
  return json::parse(r.out);
}

// The demo's drive D is a hard disk. Its 8 reallocated sectors give a Caution verdict with that
// one reason, and its readings carry temperatures, counters and the attribute table, whose first
// row is attribute 5 with value, worst, threshold and raw count.
TEST(HealthJson, AHardDiskWithItsAttributesAndReadings) {
  testing::ScratchDir scratch;
  const json d = DeviceOf(DemoJson(scratch), "D")["health"];
  EXPECT_EQ(d["verdict"], "Caution");
  EXPECT_EQ(d["reasons"], json::array({"Caution: 8 reallocated sectors"}));
  const json& readings = d["readings"];
  EXPECT_EQ(readings["reallocatedSectors"], 8);
  EXPECT_EQ(readings["powerOnHours"], 36055);
  EXPECT_EQ(readings["powerCycles"], 470);
  EXPECT_EQ(readings["temperatureCelsius"], 36);
  EXPECT_EQ(readings["temperatureLowestCelsius"], 20);
  EXPECT_EQ(readings["temperatureHighestCelsius"], 46);
  EXPECT_EQ(readings["thresholdsRead"], true);
  const json& first = readings["attributes"][0];
  EXPECT_EQ(first, json({{"id", 5},
                         {"name", "Reallocated sectors"},
                         {"prefailure", true},
                         {"value", 199},
                         {"worst", 199},
                         {"threshold", 140},
                         {"raw", 8}}));
}

// One run covers every verdict of the demo. Drive E is a flash disk, and its "health" key is null
// rather than an empty object.
TEST(HealthJson, EachStateOfTheDemoAndNoneForAFlashDisk) {
  testing::ScratchDir scratch;
  const json out = DemoJson(scratch);
  EXPECT_EQ(DeviceOf(out, "C")["health"]["verdict"], "Good");
  EXPECT_EQ(DeviceOf(out, "I")["health"]["verdict"], "Good");
  EXPECT_EQ(DeviceOf(out, "X")["health"]["verdict"], "Bad");
  EXPECT_TRUE(DeviceOf(out, "E")["health"].is_null());
  const json c = DeviceOf(out, "C");
  const json& nvme = c["health"]["readings"];
  EXPECT_EQ(nvme["temperatureCelsius"], 41);
  EXPECT_EQ(nvme["availableSparePercent"], 100);
  EXPECT_EQ(nvme["availableSpareThresholdPercent"], 10);
  EXPECT_EQ(nvme["percentageUsed"], 2);
  EXPECT_EQ(nvme["powerOnHours"], 6120);
  EXPECT_EQ(nvme["criticalWarning"], 0);
  // Written data is derived from 19876543 units of 512000 bytes, giving 10176790016000 bytes,
  // which is about 10176.79 GB.
  EXPECT_DOUBLE_EQ(nvme["dataWrittenGB"].get<double>(), 19876543.0 * 512000 / 1e9);
}

// Edits the nvme-system parameters of a copy of the demo. Spare 3 below its threshold 10 makes the
// verdict Bad, and 2 media errors add a Caution reason after it. The expected list holds only
// these two reasons, so criticalWarning 1 adds none of its own.
TEST(HealthJson, AnNvmeDriveBelowItsSpareThresholdIsBad) {
  testing::ScratchDir scratch;
  json machine = json::parse(std::ifstream(kDemo));
  json& params = machine["devices"]["nvme-system"]["params"];
  params["availableSpare"] = 3;
  params["criticalWarning"] = 1;
  params["mediaErrors"] = 2;
  const std::string file = scratch.File("machine.json");
  std::ofstream(file) << machine.dump();
  const json c = DeviceOf(DemoJson(scratch, file), "C")["health"];
  EXPECT_EQ(c["verdict"], "Bad");
  EXPECT_EQ(c["reasons"], json::array({"Bad: available spare 3 % is below its threshold 10 %",
                                       "Caution: 2 media errors"}));
  EXPECT_EQ(c["readings"]["mediaErrors"], 2);
}

// The bits come only with the option, from the drives inspected.
TEST(HealthExit, BadAndCautionBitsOnlyWithTheOption) {
  // The expected codes are ORs of the health bits. The whole demo gives both bits because D is
  // Caution and X is Bad. Naming drives limits the bits to those drives, E gives 0 because it has
  // no figures, and --json leaves the bits unchanged.
  testing::ScratchDir scratch;
  const struct {
    std::vector<std::string> extra;
    int code;
  } cases[] = {
      {{}, 0},
      {{"--health-exit"}, kExitHealthBad | kExitHealthCaution},
      {{"--health-exit", "D"}, kExitHealthCaution},
      {{"--health-exit", "X"}, kExitHealthBad},
      {{"--health-exit", "C", "I"}, 0},
      {{"--health-exit", "E"}, 0},  // no health figures
      {{"--health-exit", "--json"}, kExitHealthBad | kExitHealthCaution},
  };
  // Each case adds its arguments to the same offline demo run.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--machine", kDemo, "--offline"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = RunCli(args, scratch);
    EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.extra) << r.err;
  }
  // A usage error keeps its own code.
  EXPECT_EQ(RunCli({"--machine", kDemo, "--health-exit", "--no-such-option"}, scratch).code, 2);
}

}  // namespace
}  // namespace zentrova::app
