// Dead and slow devices on the demo machine: a device that lets one request
// time out is asked nothing more in the scan and its report says so, a
// slow one is waited for, and every other drive comes out as it does on
// the healthy machine. Times are the machine's virtual time.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";
constexpr const char* kNote = "The device does not answer: a command got no reply";

// The demo machine with some of its devices changed.
std::string DemoWith(const testing::ScratchDir& scratch, const json& devicePatches) {
  std::ifstream in(kDemo);
  json machine = json::parse(in);
  for (const auto& [device, patch] : devicePatches.items()) {
    machine["devices"][device].update(patch);
  }
  const std::string path = scratch.File("machine.json");
  std::ofstream(path) << machine.dump(1);
  return path;
}

struct Outputs {
  json output;
  std::map<std::string, std::string> reports;  // by the list entry's drive letter
};

// Runs the machine twice, as JSON and as text, and splits the text's
// reports by drive.
Outputs RunMachine(const std::string& machine, const testing::ScratchDir& scratch) {
  Outputs run;
  for (const bool asJson : {true, false}) {
    std::ostringstream out, err;
    platform::DiskFiles files(scratch.path());
    std::vector<std::string> args{"--machine", machine, "--offline"};
    if (asJson) args.push_back("--json");
    EXPECT_EQ(RunZentrova(args, out, err, files), 0) << err.str();
    if (asJson) {
      run.output = json::parse(out.str());
      continue;
    }
    const std::string text = out.str();
    for (std::size_t at = text.find("\n==== "); at != std::string::npos;) {
      const std::size_t next = text.find("\n==== ", at + 1);
      const std::string report = text.substr(at, next - at);
      run.reports[report.substr(7, 1)] = report;  // "\n==== [E:\..."
      at = next;
    }
  }
  return run;
}

std::vector<json> CommandsOf(const json& output, const std::string& letter) {
  std::vector<json> commands;
  for (const char* key : {"commands", "nvmeCommands"}) {
    if (!output.contains(key)) continue;
    for (const json& c : output[key]) {
      if (c["drive"] == letter) commands.push_back(c);
    }
  }
  return commands;
}

TEST(DeadDevice, IsAskedOnceAndTheRestOfTheMachineIsAsBefore) {
  testing::ScratchDir scratch;
  // F: a stick that never answers; D: and G: two letters of a hard disk
  // that hangs; C: an NVMe drive that hangs; E: a slow stick (2 s a command).
  const json patches = {{"smi-disk", {{"hangAfter", 0}}},
                        {"wd-hdd", {{"hangAfter", 0}}},
                        {"nvme-system", {{"hangAfter", 0}}},
                        {"phison-disk", {{"latencyMs", 2000}}}};
  const Outputs healthy = RunMachine(kDemo, scratch);
  const Outputs sick = RunMachine(DemoWith(scratch, patches), scratch);

  // One request each reached the dead devices, and timed out.
  for (const auto& [letter, timeOutMs] :
       {std::pair{"F", 10'000}, std::pair{"D", 3'000}, std::pair{"C", 3'000}}) {
    SCOPED_TRACE(letter);
    const auto commands = CommandsOf(sick.output, letter);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]["reason"], "timed-out");
    EXPECT_EQ(commands[0]["elapsedMs"], timeOutMs);
    EXPECT_EQ(sick.output["elapsedMs"][letter], timeOutMs);
    // The report opens with the note.
    EXPECT_NE(sick.reports.at(letter).find(std::string(" ====\n") + kNote), std::string::npos)
        << sick.reports.at(letter);
  }
  EXPECT_TRUE(CommandsOf(sick.output, "G").empty());
  EXPECT_NE(sick.reports.at("G").find(kNote), std::string::npos);

  // The slow stick answered everything, as on the healthy machine.
  const auto slow = CommandsOf(sick.output, "E");
  EXPECT_EQ(slow.size(), CommandsOf(healthy.output, "E").size());
  EXPECT_EQ(sick.output["elapsedMs"]["E"], 2000 * slow.size());
  EXPECT_EQ(sick.output["table"]["69"], healthy.output["table"]["69"]);
  EXPECT_EQ(sick.reports.at("E"), healthy.reports.at("E"));

  // Every other drive: the same row, commands and report.
  for (const auto& [letter, report] : healthy.reports) {
    if (letter == "C" || letter == "D" || letter == "F" || letter == "G") continue;
    SCOPED_TRACE(letter);
    EXPECT_EQ(sick.reports.at(letter), report);
    const std::string row = std::to_string(static_cast<int>(letter[0]));
    EXPECT_EQ(sick.output["table"][row], healthy.output["table"][row]);
    if (letter != "E") {
      EXPECT_EQ(CommandsOf(sick.output, letter), CommandsOf(healthy.output, letter));
    }
  }
  // A healthy machine takes no virtual time at all.
  EXPECT_FALSE(healthy.output.contains("elapsedMs"));
}

TEST(DeadDevice, AVanishingStickIsNotedAsGone) {
  testing::ScratchDir scratch;
  const Outputs run = RunMachine(DemoWith(scratch, {{"smi-disk", {{"vanishAfter", 2}}}}), scratch);
  const auto commands = CommandsOf(run.output, "F");
  ASSERT_GT(commands.size(), 2u);
  for (std::size_t i = 2; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i]["reason"], "device-gone") << i;
  }
  EXPECT_EQ(run.reports.at("F").find(kNote), std::string::npos);
}

}  // namespace
}  // namespace zentrova::app
