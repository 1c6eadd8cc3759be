// The health history on the command line: two runs of a machine at
// different clocks, what got worse named in the report and in --json,
// --history as text and JSON, --no-history, and a history file that cannot
// be used.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "history/history_store.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Takes the arguments by value so that --offline can be appended to every run in this file.
Result RunCli(std::vector<std::string> args, const testing::ScratchDir& scratch) {
  std::ostringstream out, err;
  platform::DiskFiles files(scratch.path());
  args.push_back("--offline");
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

// The demo machine at `clock`, its NVMe drive behind the ASMedia bridge (V:)
// with `mediaErrors` and `spare`.
std::string DemoAt(const testing::ScratchDir& scratch, const std::string& name,
                   const std::string& clock, int mediaErrors, int spare) {
  // Copies the demo and replaces its clock and the asmedia-enclosure parameters. The clock becomes
  // the time a run is recorded under, as the "time" fields below show.
  std::ifstream in(kDemo);
  json machine = json::parse(in);
  machine["clock"] = clock;
  json& params = machine["devices"]["asmedia-enclosure"]["params"];
  params["mediaErrors"] = mediaErrors;
  params["availableSpare"] = spare;
  std::ofstream(scratch.File(name)) << machine.dump();
  return scratch.File(name);
}

json DeviceOf(const json& out, const std::string& letter) {
  for (const json& device : out.at("devices")) {
    if (device.at("letter") == letter) return device;
  }
  ADD_FAILURE() << "no device " << letter;
  return json::object();
}

// Members are set up in declaration order, so the scratch folder exists before the two machine
// files are written into it. The data folder is only a path, and the first run creates it. The two
// runs are a week apart: spare goes from 98 to 90 and media errors from 0 to 3.
class HistoryCli : public ::testing::Test {
 protected:
  testing::ScratchDir scratch;
  std::string data = scratch.File("data");
  std::string before = DemoAt(scratch, "before.json", "2026-12-01 10:00:00", 0, 98);
  std::string after = DemoAt(scratch, "after.json", "2026-12-08 11:30:00", 3, 90);
};

// The first run only records.
TEST_F(HistoryCli, ASecondRunNamesWhatGotWorseAndTheListingHasEveryRun) {
  ASSERT_EQ(RunCli({"--machine", before, "--data-dir", data}, scratch).code, 0);

  // The second run, limited to V:, compares against the first and names each reading that got
  // worse, with the earlier date and an arrow from the old value to the new one.
  const Result text = RunCli({"--machine", after, "--data-dir", data, "V:"}, scratch);
  EXPECT_EQ(text.code, 0) << text.err;
  const std::string arrow = "\xE2\x86\x92";  // the report shown in UTF-8
  EXPECT_NE(text.out.find("Since 2026-12-01: available spare 98 " + arrow + " 90"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Since 2026-12-01: media errors 0 " + arrow + " 3"), std::string::npos);

  const Result run = RunCli({"--machine", after, "--data-dir", data, "--json"}, scratch);
  ASSERT_EQ(run.code, 0) << run.err;
  const json out = json::parse(run.out);
  // The third run compares with the second: nothing got worse since.
  EXPECT_FALSE(DeviceOf(out, "V")["health"].contains("worsened"));
  EXPECT_FALSE(out.contains("history"));

  // The fourth run lists the history. D comes first although V: was named first. V has four
  // readings, so the listing run records itself before it lists.
  const Result listed =
      RunCli({"--machine", after, "--data-dir", data, "--history", "--json", "V:", "D:"}, scratch);
  ASSERT_EQ(listed.code, 0) << listed.err;
  const json history = json::parse(listed.out)["history"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["letter"], "D");
  EXPECT_EQ(history[0]["readings"][0]["reallocatedSectors"], 8);
  EXPECT_EQ(history[1]["model"], "NVMe SSD 256GB");
  const json& readings = history[1]["readings"];
  ASSERT_EQ(readings.size(), 4u);
  // The written bytes are 3456789 units of 512000 bytes, which is 1769875968000 bytes; the text
  // table below shows this as 1769.9 GB.
  EXPECT_EQ(readings[0], json({{"time", "2026-12-01 10:00:00"},
                               {"kind", "nvme"},
                               {"verdict", "Good"},
                               {"temperatureCelsius", 44},
                               {"powerOnHours", 1840},
                               {"powerCycles", 310},
                               {"percentageUsed", 7},
                               {"availableSparePercent", 98},
                               {"mediaErrors", 0},
                               {"dataWrittenBytes", 3456789LL * 512000}}));
  EXPECT_EQ(readings[3]["time"], "2026-12-08 11:30:00");
  EXPECT_EQ(readings[3]["mediaErrors"], 3);

  // The fifth run prints the history as a table. Its heading counts 5 inspections, and no device
  // list is printed with it.
  const Result table = RunCli({"--machine", after, "--data-dir", data, "--history", "V:"}, scratch);
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("Health history of [V:\\] NVMe SSD 256GB (5 inspections)\n"
                           "Time                 Kind  Verdict  Temp C  Hours  Cycles  Used %  "
                           "Spare %  Media err  Written GB\n"
                           "2026-12-01 10:00:00  nvme  Good         44   1840     310       7  "
                           "     98          0      1769.9\n"),
            std::string::npos)
      << table.out;
  EXPECT_EQ(table.out.find("Local devices list"), std::string::npos);
}

// Two runs: worsened holds the time of the earlier run and one entry per worse reading, with its
// JSON name and both values.
TEST_F(HistoryCli, AWorsenedReadingInJson) {
  ASSERT_EQ(RunCli({"--machine", before, "--data-dir", data}, scratch).code, 0);
  const Result run = RunCli({"--machine", after, "--data-dir", data, "--json"}, scratch);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(DeviceOf(json::parse(run.out), "V")["health"]["worsened"],
            json({{"since", "2026-12-01 10:00:00"},
                  {"readings",
                   {{{"reading", "availableSparePercent"}, {"before", 98}, {"now", 90}},
                    {{"reading", "mediaErrors"}, {"before", 0}, {"now", 3}}}}}));
}

// --no-history writes no history file. Asking for --history without --data-dir is a usage error
// that names --data-dir, and so is combining --history with --no-history.
TEST_F(HistoryCli, NoHistoryKeepsNoneAndAMachineWithoutDataDirHasNone) {
  const Result off = RunCli({"--machine", before, "--data-dir", data, "--no-history"}, scratch);
  EXPECT_EQ(off.code, 0) << off.err;
  EXPECT_FALSE(scratch.Exists("data/" + std::string(history::kHistoryFileName)));

  const Result listed = RunCli({"--machine", before, "--history"}, scratch);
  EXPECT_EQ(listed.code, 2);
  EXPECT_NE(listed.err.find("--data-dir"), std::string::npos) << listed.err;
  EXPECT_EQ(RunCli({"--history", "--no-history", "--machine", before}, scratch).code, 2);
}

// There are two unusable histories: a history.db filled with 2048 '?' bytes, and a data folder
// whose parent is a regular file, so it cannot be created. Each run must still exit 0, show the
// verdict, and carry exactly one warning.
TEST_F(HistoryCli, AHistoryThatCannotBeUsedIsAWarningAndTheInspectionGoesOn) {
  std::filesystem::create_directories(data);
  std::ofstream(scratch.File("data/history.db")) << std::string(2048, '?');
  std::ofstream(scratch.File("a-file")) << "";
  for (const std::string& folder : {data, scratch.File("a-file") + "/data"}) {
    const Result run = RunCli({"--machine", before, "--data-dir", folder, "--json"}, scratch);
    EXPECT_EQ(run.code, 0) << folder;
    const json out = json::parse(run.out);
    EXPECT_EQ(DeviceOf(out, "V")["health"]["verdict"], "Good");
    ASSERT_EQ(out["messages"].size(), 1u) << out["messages"];
    EXPECT_EQ(out["messages"][0]["level"], "warning");
    EXPECT_NE(out["messages"][0]["text"].get<std::string>().find("cannot keep the health history"),
              std::string::npos);
  }
  // The unusable history file is left byte for byte as it was.
  EXPECT_EQ(scratch.Read("data/history.db"), std::string(2048, '?'));
}

}  // namespace
}  // namespace zentrova::app
