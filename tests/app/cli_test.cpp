// The command line as a user meets it: options, refused machine files, the
// --json output of the demo machine, the trace and the debug log.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Runs the program with its files rooted at `root` (the log file lands
// there), as a program started in that directory would.
Result RunCli(std::vector<std::string> args, const std::filesystem::path& root = {}) {
  std::ostringstream out, err;
  platform::DiskFiles files(root);
  const int code = RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

TEST(CommandLineTest, BadOptionsAreRefusedWithExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--no-such-option"},
      {"--dump", "phison,nonsense", "--machine", kDemo},
      {"--machine", "/no/such/machine.json"},
      {"--machine"},
      {"--via-windows-api"},  // replays a machine file: needs --machine
  };
  for (const auto& args : cases) {
    const Result r = RunCli(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
    EXPECT_TRUE(r.out.empty()) << args[0];
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  const Result help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* option :
       {"--machine", "--json", "--trace", "--capture", "--debug-log", "--dump", "--verbose",
        "--site", "--offline", "--images", "--via-windows-api", "--version", "DEVICE"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.out.find("zentrova"), std::string::npos);
}

TEST(CommandLineTest, UnusableMachineFilesAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* content;
    const char* path;  // the JSON path the message must name ("" for syntax errors)
  };
  const Case cases[] = {
      {R"({ "format": "zentrova-machine/1", "drives": [ )", ""},
      {R"({ "format": "zentrova-machine/1", "clock": 1e999 })", ""},  // a number the parser refuses
      {R"({ "format": "zentrova-machine/1", "drivez": [] })", "drivez"},
      {R"({ "format": "zentrova-machine/1", "devices": { "d": { "scsi": [ { "cdb": "06 0G", "ok": true } ] } } })",
       "$.devices.d.scsi[0].cdb"},
      {R"({ "format": "zentrova-machine/1", "devices": { "d": { "scsi": [ { "cdb": "06 05 00", "ok": true } ] } } })",
       "$.devices.d.scsi[0].cdb"},
      {R"({ "format": "zentrova-machine/1", "drives": [ { "root": "E:\\", "device": "nowhere" } ] })",
       "$.drives[0].device"},
  };
  testing::ScratchDir scratch;
  for (const Case& c : cases) {
    const std::string file = scratch.File("bad.json");
    std::ofstream(file) << c.content;
    const Result r = RunCli({"--machine", file, "--json"}, scratch.path());
    EXPECT_EQ(r.code, 2) << c.content;
    // With --json the error is told in JSON as well, and nothing else.
    const json out = json::parse(r.out);
    EXPECT_FALSE(out.contains("steps")) << c.content;
    EXPECT_EQ("zentrova: " + out["messages"][0]["text"].get<std::string>() + "\n", r.err);
    EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message: " << r.err;
  }
}

TEST(CommandLineTest, DemoMachineJson) {
  testing::ScratchDir scratch;
  const Result r = RunCli({"--machine", kDemo, "--json"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);

  const json& table = out["table"];
  // The NVMe system drive: its descriptor's texts, its volume's size and
  // its identity and health figures; the same drive under the optional
  // "nvme" key. It is not offered for safe removal.
  const std::map<std::size_t, std::string> nvmeFields{
      {0, "C"},         {3, "S4EWNF0M812345"}, {4, "NVMe SSD 512GB"}, {7, "NVMe SSD 512GB"},
      {15, "487424"},   {30, "1532"},          {31, "6120"},          {32, "41"},
      {35, "2B2QEXM7"}, {37, "12009.88"},      {38, "10176.79"}};
  for (const auto& [field, value] : nvmeFields) EXPECT_EQ(table["67"][field], value) << field;
  EXPECT_EQ(out["steps"][0]["labels"]["1019"]["visible"], false);
  const json& nvme = out["nvme"]["C"];
  EXPECT_EQ(nvme["model"], "NVMe SSD 512GB");
  EXPECT_EQ(nvme["vendorName"], "Samsung Electronics Co Ltd");
  EXPECT_EQ(nvme["link"], json::parse(R"({"generation": 3, "width": 4})"));
  EXPECT_EQ(nvme["health"]["powerOnHours"], 6120);
  EXPECT_EQ(out["nvme"]["W"]["bridge"], "JMicron JMS58x");
  EXPECT_FALSE(table.contains("72"));  // the card reader's query handle does not open
  EXPECT_EQ(table["69"][9], "Phison");
  EXPECT_EQ(table["69"][10], "PS2251-03");
  EXPECT_EQ(table["69"][13], "98DE9532");
  EXPECT_EQ(table["70"][9], "SMI");
  EXPECT_EQ(table["70"][10], "SM3257AA");

  std::vector<std::string> sent;
  std::vector<std::string> ata;
  for (const json& c : out["commands"]) {
    const bool scsi = c["kind"] == "scsi";
    if (scsi && c["drive"] != "E" && c["drive"] != "F") continue;  // the other flash disks below
    (scsi ? sent : ata)
        .push_back(c["drive"].get<std::string>() + " " +
                   c[scsi ? "cdb" : "taskFile"].get<std::string>() +
                   (scsi ? "" : " " + c["direction"].get<std::string>()));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "E 06 05 00 00 00 00 00 00 00 00 00 01",
                      "E 06 56 00 00 80 00 00 00 00 00 00 00",
                      "F 06 05 00 00 00 00 00 00 00 00 00 01",
                      "F 12 56 00 00 24 00",
                      "F F0 04 00 00 00 00 00 00 00 00 00 01",
                      "F F0 20 00 00 00 00 00 00 00 00 00 01 07 00 00 00",
                  }));
  // D:'s IDENTIFY and its two SMART commands come first.
  EXPECT_EQ(
      out["commands"][3],
      json::parse(R"({ "drive": "E", "kind": "scsi", "cdb": "06 05 00 00 00 00 00 00 00 00 00 01",
                             "direction": "in", "transfer": 1024, "timeout": 10, "result": "ok",
                             "transferred": 1024 })"));
  EXPECT_EQ(out["commands"][5]["transferred"], 0);  // check-condition from the SMI disk

  // The SATA hard disk is identified for each of its two letters and
  // gives its S.M.A.R.T. data and thresholds; the solid-state disk gets
  // its health readings and controller commands, then its thresholds.
  EXPECT_EQ(ata, (std::vector<std::string>{
                     "D 00 00 00 00 00 A0 EC in",
                     "D D0 01 01 4F C2 B0 B0 in",
                     "D D1 01 01 4F C2 B0 B0 in",
                     "G 00 00 00 00 00 A0 EC in",
                     "G D0 01 01 4F C2 B0 B0 in",
                     "G D1 01 01 4F C2 B0 B0 in",
                     "I 00 00 00 00 00 A0 EC in",
                     "I D0 01 01 4F C2 B0 B0 in",
                     "I D6 01 E0 4F C2 00 B0 out",
                     "I D5 01 E1 4F C2 00 B0 in",
                     "I FC 01 00 00 00 00 FF out",
                     "I D1 01 01 4F C2 B0 B0 in",
                 }));
  EXPECT_EQ(table["68"][36], "SATA 3");
  EXPECT_EQ(table["71"][35], "01.01A01");
  EXPECT_EQ(table["73"][9], "SandForce");
  EXPECT_EQ(table["73"][10], "SF-2200");
  EXPECT_EQ(table["69"][3], "0701275CC1A3A618");
  // One flash disk per controller family, three NVMe enclosures and a
  // SATA enclosure.
  ASSERT_EQ(out["usbDevices"].size(), 18u);
  EXPECT_EQ(json(std::vector<json>(out["usbDevices"].begin(), out["usbDevices"].begin() + 3)),
            json::parse(R"([ "0200#13fe#3600#0100#Generic#Flash Disk#0701275CC1A3A618#200#mA",
                             "0200#090c#1000#1100#SMI Corporation#USB DISK#AA00000000000489#200#mA",
                             "0110#046d#c077#7200#Logitech#USB Optical Mouse#100#mA" ])"));

  const std::string status = out["steps"][0]["statusLog"];
  EXPECT_EQ(out["steps"][0]["after"], "start");
  EXPECT_NE(status.find("[2012-09-20 15:56:02] On E:\\ found the controller -> Phison;\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(status.find("On F:\\ found the flash ID -> 98DE9532;"), std::string::npos);
  EXPECT_TRUE(out["logFile"].is_null());
  EXPECT_FALSE(scratch.Exists("Zentrova.dat"));
}

// One flash disk per controller family, each recognised by its probe.
// Without program images the SSS and Innostor disks get no download, so
// no flash ID either.
TEST(CommandLineTest, DemoMachineShowsEveryControllerFamily) {
  testing::ScratchDir scratch;
  const Result r = RunCli({"--machine", kDemo, "--json"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json table = json::parse(r.out)["table"];
  const std::vector<std::pair<char, std::string>> families = {
      {'E', "Phison"},    {'F', "SMI"},     {'J', "USBest"},  {'K', "ITE"},     {'L', "SSS"},
      {'M', "Chipsbank"}, {'N', "AlcorMP"}, {'O', "Skymedi"}, {'P', "Skymedi"}, {'Q', "iCreate"},
      {'R', "(unknown)"}, {'S', "Micov"},   {'T', "Innostor"}};
  for (const auto& [letter, vendor] : families) {
    const std::string row = std::to_string(static_cast<int>(letter));
    EXPECT_EQ(table[row][9], vendor) << letter;
    const bool needsImage = letter == 'L' || letter == 'T';
    EXPECT_EQ(table[row][13] == "", needsImage) << letter;
  }
  EXPECT_EQ(table["80"][10], "SK6221");
  EXPECT_EQ(table["82"][10], "DM8261");
}

// The NVMe drive in the JMicron enclosure: each admin command is the
// command block out, the data in and the response block in, with the
// bridge's 24-bit lengths.
TEST(CommandLineTest, JmicronEnclosureSendsEachAdminCommandInThreePhases) {
  testing::ScratchDir scratch;
  const Result r = RunCli({"--machine", kDemo, "--json"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);
  std::vector<std::string> sent;
  for (const json& c : out["commands"]) {
    if (c["drive"] != "W" || c["kind"] != "scsi") continue;
    const std::string cdb = c["cdb"];
    if (cdb.rfind("A1 8", 0) != 0) continue;
    sent.push_back(cdb + " " + c["direction"].get<std::string>() + " " +
                   std::to_string(c["transfer"].get<int>()));
  }
  const std::string block = "A1 80 00 00 02 00 00 00 00 00 00 00 out 512";
  const std::string response = "A1 8F 00 00 02 00 00 00 00 00 00 00 in 512";
  EXPECT_EQ(sent, (std::vector<std::string>{
                      block, "A1 82 00 00 10 00 00 00 00 00 00 00 in 4096", response,  // controller
                      block, "A1 82 00 00 10 00 00 00 00 00 00 00 in 4096", response,  // namespace
                      block, "A1 82 00 00 02 00 00 00 00 00 00 00 in 512", response,   // health log
                  }));
}

// A drive behind a JMicron bridge that fails its health log: the bridge
// moves zeros and reports the failure in the response block. No health
// figure may come from those zeros: not in the row, not under "nvme", not
// in the report.
TEST(CommandLineTest, AHealthLogTheBridgedDriveFailsGivesNoFigures) {
  testing::ScratchDir scratch;
  json machine = json::parse(std::ifstream(kDemo));
  machine["devices"]["jmicron-enclosure"]["params"]["failing"] = "health-log";
  const std::string file = scratch.File("failing.json");
  std::ofstream(file) << machine.dump();

  const Result r = RunCli({"--machine", file, "--json"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);
  const json& drive = out["nvme"]["W"];
  EXPECT_EQ(drive["serial"], "50026B7784A1B2C3");
  EXPECT_TRUE(drive["health"].is_null()) << drive.dump();
  const json& row = out["table"][std::to_string(static_cast<int>('W'))];
  EXPECT_EQ(row[35], "S5Z42105");
  for (int field : {30, 31, 32, 37, 38}) EXPECT_EQ(row[field], "") << field;

  const Result text = RunCli({"--machine", file, "--offline"}, scratch.path());
  ASSERT_EQ(text.code, 0) << text.err;
  const std::size_t report = text.out.find("Device SN       : 50026B7784A1B2C3");
  ASSERT_NE(report, std::string::npos) << text.out;
  const std::string section = text.out.substr(report, text.out.find("====", report) - report);
  EXPECT_NE(section.find("the drive did not give its health log"), std::string::npos) << section;
  EXPECT_EQ(section.find("Power on hours"), std::string::npos) << section;
}

TEST(CommandLineTest, TraceAndDebugLog) {
  testing::ScratchDir scratch;
  // A relative name lies in the program's directory, like the log file.
  const Result r = RunCli({"--machine", kDemo, "--json", "--debug-log", "--trace", "trace.jsonl"},
                          scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);

  std::istringstream lines(scratch.Read("trace.jsonl"));
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    EXPECT_EQ(json::parse(line), out["commands"][n]);
  }
  EXPECT_EQ(n, out["commands"].size());

  const std::string log = out["logFile"];
  EXPECT_EQ(log, scratch.Read("Zentrova.dat"));
  EXPECT_EQ(log.substr(0, 2), "\r\n");  // the start-up line break
  EXPECT_NE(log.find("Exec Phison CMD for E:(GET CONDITION CODE)"), std::string::npos);
  EXPECT_NE(log.find("Exec SMI CMD for F:(default)"), std::string::npos);
  EXPECT_NE(log.find("ATA/SATA for D:\r\r\n"), std::string::npos);
  EXPECT_NE(log.find("Exec CMD(OUT) for I:(SandForce)"), std::string::npos);
}

TEST(CommandLineTest, JsonStepsFollowTheEvents) {
  testing::ScratchDir scratch;
  const std::string file = scratch.File("events.json");
  std::ofstream(file) << R"({
  "format": "zentrova-machine/1", "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "E:\\", "driveType": 2, "device": "d", "totalBytes": 8002732032,
      "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 } },
    { "root": "F:\\", "driveType": 2, "device": "d", "totalBytes": 1073741824,
      "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk", "revision": "8.07" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 2, "partitionNumber": 1 } }
  ],
  "devices": { "d": { "scsi": [] } },
  "events": [ { "select": "F" }, { "rightClick": "pane" }, { "click": 1005 },
              { "clickLink": "no such link" }, { "remove": "F" }, { "notify": { "event": "0x8004", "deviceType": 5 } } ]
})";
  const Result r = RunCli({"--machine", file, "--json", "--offline"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const json steps = json::parse(r.out)["steps"];
  ASSERT_EQ(steps.size(), 7u);
  const std::vector<std::string> keys = {"after",        "list",   "selected",  "labels",
                                         "pane",         "links",  "report",    "statusLog",
                                         "messageBoxes", "opened", "clipboard", "ejected"};
  for (const json& step : steps) {
    for (const std::string& key : keys) EXPECT_TRUE(step.contains(key)) << key;
  }
  EXPECT_EQ(steps[0]["after"], "start");
  EXPECT_EQ(steps[0]["list"], json::parse(R"(["[E:\\] Generic Flash Disk [7.5G]",
                                              "[F:\\] Generic Flash Disk [1.0G]"])"));
  EXPECT_EQ(steps[0]["labels"]["1022"], "Local devices list(2):");
  // The machine has no device behind E: for safe removal to eject.
  EXPECT_EQ(steps[0]["labels"]["1019"]["text"], "");
  EXPECT_EQ(steps[0]["labels"]["1019"]["visible"], false);
  EXPECT_EQ(steps[0]["pane"], steps[0]["report"]);
  EXPECT_EQ(steps[0]["clipboard"], nullptr);

  EXPECT_EQ(steps[1]["after"], "select F");
  EXPECT_EQ(steps[1]["selected"], 1);
  EXPECT_EQ(steps[1]["labels"]["1020"]["text"], "Report(F:)");
  const std::string report = steps[1]["report"];
  EXPECT_EQ(report, "Get fail, please re-plug the flash disk!");  // no device behind F

  EXPECT_EQ(steps[2]["after"], "rightClick pane");
  EXPECT_EQ(steps[2]["clipboard"], report);
  EXPECT_EQ(steps[2]["messageBoxes"][0]["text"],
            "Has been copied to the clipboard(" + std::to_string(report.size()) + " character)!");
  EXPECT_EQ(steps[2]["messageBoxes"][0]["icon"], "information");
  EXPECT_EQ(steps[3]["opened"].size(), 1u);
  EXPECT_TRUE(steps[3]["messageBoxes"].empty()) << "effects belong to their own step";
  EXPECT_TRUE(steps[4]["opened"].empty());

  EXPECT_EQ(steps[5]["after"], "remove F");
  EXPECT_EQ(steps[5]["labels"]["1009"], "[USB] F:\\ Updated list of devices!");
  EXPECT_EQ(steps[5]["list"].size(), 1u);
  EXPECT_EQ(steps[6]["after"], "notify 0x8004");
  EXPECT_EQ(steps[6]["list"].size(), 1u);
}

TEST(CommandLineTest, TextOutputShowsTheListAndEveryReport) {
  testing::ScratchDir scratch;
  const Result r = RunCli({"--machine", kDemo, "--offline"}, scratch.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("Local devices list(21):\n  [C:\\]"), 0u) << r.out;
  EXPECT_NE(r.out.find("Interface       : NVMe, PCIe Gen 3 x4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Interface       : SATA, USB, JMicron JMS578 bridge\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("==== [E:\\] Generic Flash Disk USB Device [7.5G] ====\n"
                       "Logical drive   : E:\\            Capacity:  7.5G\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Controller model: SF-2200\n"), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace zentrova::app
