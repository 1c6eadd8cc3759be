// `zentrova --verify-capacity` on simulated sticks: consent, refusals, the
// report and its exit code, and a journal left by an interrupted run put
// back before anything else.

#include "app/verify_capacity.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/journal_file.h"
#include "app/run.h"
#include "capacity/restore_journal.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

// The exit code and captured streams of one RunZentrova call.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// A simulated stick. The defaults give a 16 MiB disk (16 << 20 = 16777216 bytes) with 4096-byte
// blocks and no fault. Because fileSystem is empty, the stick is not mounted.
struct Stick {
  std::uint64_t claimed = 16ull << 20;
  std::string medium = R"({ "blockBytes": 4096 })";
  int busType = 7;
  int driveType = 2;
  std::string fileSystem;
  std::string events;  // the machine's events, a JSON array; empty: none
};

// Fixture that writes a machine file for a stick and runs the program on it. The journal data
// directory lives inside one scratch directory per test.
class VerifyCapacity : public ::testing::Test {
 protected:
  // Writes a single drive E:, backed by physical drive 1, into m.json and overwrites any earlier
  // file. The fileSystem key is written only when it is set, and events only when they are
  // non-empty.
  std::string Machine(const Stick& s) {
    const std::string fs =
        s.fileSystem.empty() ? "" : R"("fileSystem": ")" + s.fileSystem + R"(", )";
    std::ofstream(scratch_.File("m.json"))
        << R"({ "drives": [ { "root": "E:\\", "driveType": )" << s.driveType << ", " << fs << R"(
        "descriptor": { "busType": )"
        << s.busType << R"(, "vendor": "Generic", "product": "Flash Disk",
                        "serial": "0123456789AB" },
        "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 0 } } ],
      "physicalDrives": { "1": { "lengthBytes": )"
        << s.claimed << R"(, "medium": )" << s.medium << " } }"
        << (s.events.empty() ? "" : R"(, "events": )" + s.events) << " }";
    return scratch_.File("m.json");
  }
  // Every run names E: for --verify-capacity and points --data-dir at the scratch data directory.
  // The extra switches follow these.
  Result Run(const Stick& s, std::vector<std::string> extra, std::istream* in = nullptr) {
    std::vector<std::string> args{"--machine", Machine(s),   "--verify-capacity",
                                  "E:",        "--data-dir", DataDir()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunArgs(args, in);
  }
  // A null input stream stands for no terminal, so a run without --yes cannot be asked for
  // consent.
  Result RunArgs(const std::vector<std::string>& args, std::istream* in = nullptr) {
    platform::DiskFiles files(scratch_.path());
    std::ostringstream out, err;
    const int code = RunZentrova(args, out, err, files, false, in);
    return {code, out.str(), err.str()};
  }
  std::string DataDir() const { return scratch_.File("data"); }
  // Counts the regular files left in the data directory, which are the journals. A directory that
  // does not exist counts as zero, because the error code absorbs the failure.
  std::size_t JournalsLeft() const {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(DataDir(), ec))
      n += e.is_regular_file();
    return n;
  }

  testing::ScratchDir scratch_;
};

// A 16 MiB claim on a clean medium gives the verdict genuine, usable bytes equal to claimed bytes,
// restored true, and no journal left behind.
TEST_F(VerifyCapacity, AGenuineStickPassesAndNothingIsLeftBehind) {
  const Result r = Run({}, {"--yes", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json v = json::parse(r.out)["capacityVerification"];
  EXPECT_EQ(v["verdict"], "genuine");
  EXPECT_EQ(v["usableBytes"], 16ull << 20);
  EXPECT_EQ(v["device"], "\\\\.\\PHYSICALDRIVE1");
  EXPECT_EQ(v["model"], "Generic Flash Disk");
  EXPECT_EQ(v["restored"], true);
  EXPECT_GT(v["bytesWritten"].get<std::uint64_t>(), 0u);
  // The medium writes 10 MB/s, less a little for each request.
  EXPECT_NEAR(v["writeBytesPerSecond"].get<double>(), 10e6, 0.1e6);
  EXPECT_EQ(JournalsLeft(), 0u);
}

// The medium wraps at 6291456 bytes, so the exit code is 4. In the text report, 6291456 bytes is
// 0.006 GB and 0.0059 GiB, both printed as 0.0 at one decimal.
TEST_F(VerifyCapacity, AFakeIsReportedWithItsUsableSizeAndExitsFour) {
  Stick fake;
  fake.medium = R"({ "blockBytes": 4096, "wrapBytes": 6291456 })";
  const Result r = Run(fake, {"--yes"});
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(r.out.find("  Verdict      : wrap-around: writes past 6291456 bytes land on earlier "
                       "blocks\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  Usable size  : 6291456 bytes (0.0 GB, 0.0 GiB)\n"), std::string::npos);
}

// Each refusal exits 2, explains itself on standard error, still prints JSON with exitStatus 2,
// and leaves no journal. The cases are no terminal and no --yes, a typed no, a mounted FAT32 file
// system, and a bus and drive type rejected as neither USB nor card.
TEST_F(VerifyCapacity, NothingIsWrittenWithoutConsentOrToADiskThatMustNotBeWritten) {
  struct Case {
    const char* name;
    Stick stick;
    std::string answer;  // typed; empty: no terminal
    bool yes;
    std::string error;
  };
  Stick mounted;
  mounted.fileSystem = "FAT32";
  Stick internal;
  internal.busType = 11;
  internal.driveType = 3;
  const Case cases[] = {
      {"no terminal, no --yes",
       {},
       "",
       false,
       "nothing was written: writing to a disk needs consent"},
      {"answered no", {}, "no\n", false, "nothing was written"},
      {"mounted", mounted, "", true, "E: is mounted (FAT32): dismount it first"},
      {"internal", internal, "", true, "is not a USB disk or a card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream typed(c.answer);
    const Result r = Run(
        c.stick,
        c.yes ? std::vector<std::string>{"--yes", "--json"} : std::vector<std::string>{"--json"},
        c.answer.empty() ? nullptr : &typed);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(json::parse(r.out)["exitStatus"], 2);
    EXPECT_EQ(JournalsLeft(), 0u);
  }
  // A typed yes is consent enough even without --yes.
  std::istringstream yes("yes\n");
  EXPECT_EQ(Run({}, {}, &yes).code, 0);
}

// Through the Windows backend over an emulated Windows (--via-windows-api)
// the disk is found, refused and verified as on the simulated machine:
// the same verdicts, usable sizes, exit codes and refusals, and every block
// put back.
TEST_F(VerifyCapacity, TheWindowsBackendGivesTheSameVerdictsAndRefusals) {
  // Each case runs twice, once on the simulated machine and once with --via-windows-api, and the
  // exit codes must match. On a refusal (exit 2) only the messages are compared; otherwise the
  // listed report fields are compared, and restored must be true.
  struct Case {
    const char* name;
    std::string medium;
    std::string fileSystem;
    int busType;
    int driveType;
  };
  const Case cases[] = {
      {"genuine", R"({ "blockBytes": 4096 })", "", 7, 2},
      {"a card", R"({ "blockBytes": 512 })", "", 12, 3},
      {"wrap-around", R"({ "blockBytes": 4096, "wrapBytes": 6291456 })", "", 7, 2},
      {"limbo", R"({ "blockBytes": 4096, "limboFromBytes": 4194304 })", "", 7, 2},
      {"damaged", R"({ "blockBytes": 512, "damagedBlocks": [ 9000 ] })", "", 7, 2},
      {"mounted", R"({ "blockBytes": 4096 })", "FAT32", 7, 2},
      {"internal", R"({ "blockBytes": 4096 })", "", 11, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The aggregate fills claimed, medium, busType, driveType and fileSystem in that order. events
    // stays empty, so the machine file has no events key.
    const Stick stick{16ull << 20, c.medium, c.busType, c.driveType, c.fileSystem};
    const Result simulated = Run(stick, {"--yes", "--json"});
    const Result windows = Run(stick, {"--yes", "--json", "--via-windows-api"});
    ASSERT_EQ(windows.code, simulated.code) << windows.err;
    const json a = json::parse(simulated.out);
    const json b = json::parse(windows.out);
    if (simulated.code == 2) {
      EXPECT_EQ(b["messages"], a["messages"]);
      continue;
    }
    const json& s = a["capacityVerification"];
    const json& w = b["capacityVerification"];
    for (const char* key : {"verdict", "usableBytes", "wrapBytes", "firstFailure", "device",
                            "model", "serial", "claimedBytes", "restored"}) {
      EXPECT_EQ(w[key], s[key]) << key;
    }
    EXPECT_EQ(w["restored"], true);
    EXPECT_EQ(JournalsLeft(), 0u);
  }
}

// Standard error that asks the process to end (as `timeout`, `kill` or a
// closed terminal would) once the probe has written its test blocks.
class SignallingErr : public std::stringbuf {
 public:
  explicit SignallingErr(int signal) : signal_(signal) {}

 protected:
  // sync runs on every flush of the stream built on this buffer. Once the text so far contains the
  // phrase printed after the test blocks are written, it raises the signal while the probe is
  // mid-run. sent_ keeps later flushes from raising it again, and returning 0 reports a successful
  // flush.
  int sync() override {
    if (!sent_ && str().find("to empty any write cache") != std::string::npos) {
      sent_ = true;
      std::raise(signal_);
    }
    return 0;
  }

 private:
  int signal_;
  bool sent_ = false;
};

// For both SIGINT and SIGTERM, the run must stop with kExitUnfinished and report finished false.
// It must still put back more than zero saved blocks and remove the journal. std::raise delivers
// the signal in this thread, and the run must return its exit code instead of ending the process.
TEST_F(VerifyCapacity, ASignalToEndStopsTheProbeAndEveryBlockGoesBack) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    platform::DiskFiles files(scratch_.path());
    std::ostringstream out;
    SignallingErr errBuffer(signal);
    std::ostream err(&errBuffer);
    const int code = RunZentrova({"--machine", Machine({}), "--verify-capacity", "E:", "--data-dir",
                                  DataDir(), "--yes", "--json"},
                                 out, err, files, false, nullptr);
    EXPECT_EQ(code, kExitUnfinished) << errBuffer.str();
    const json v = json::parse(out.str())["capacityVerification"];
    EXPECT_EQ(v["finished"], false);
    EXPECT_EQ(v["restored"], true);
    EXPECT_GT(v["restoredBlocks"].get<int>(), 0);
    EXPECT_EQ(JournalsLeft(), 0u);
  }
}

// A journal left by an interrupted run: its blocks go back (and are
// proven) before the new run starts.
TEST_F(VerifyCapacity, AnInterruptedRunIsPutRightFirst) {
  // This identity matches the one the fixture's machine file describes: the same device path,
  // model, serial and 16 MiB size. JournalPathFor therefore yields the path the next run looks
  // for.
  const platform::DiskIdentity disk{"\\\\.\\PHYSICALDRIVE1", "Generic Flash Disk", "0123456789AB",
                                    16ull << 20};
  std::filesystem::create_directories(DataDir());
  JournalFile journal(JournalPathFor(DataDir(), disk));
  // The journal gets a header for the disk with 4096-byte blocks, then one saved original of 4096
  // bytes of 0xAB for position 8192.
  ASSERT_TRUE(journal.Append(capacity::EncodeHeader({disk, 4096, 77})));
  ASSERT_TRUE(
      journal.Append(capacity::EncodeOriginal(8192, std::vector<std::uint8_t>(4096, 0xAB))));
  // The run first puts that block back and reports it under interruptedRun with one block. It then
  // verifies as usual and ends with no journal left.
  const Result r = Run({}, {"--yes", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json v = json::parse(r.out)["capacityVerification"];
  EXPECT_EQ(v["interruptedRun"]["outcome"], "restored");
  EXPECT_EQ(v["interruptedRun"]["blocks"], 1);
  EXPECT_NE(r.err.find("was interrupted: 1 saved pieces"), std::string::npos) << r.err;
  EXPECT_EQ(JournalsLeft(), 0u);
}
}  // namespace
}  // namespace zentrova::app

namespace zentrova::app {
namespace {

// The dialog's verification played from a machine file's events: the
// click asks, a no writes nothing, a yes puts the report in the pane and
// leaves no journal behind.
TEST_F(VerifyCapacity, AMachineFilesEventsPlayTheDialogsVerification) {
  // With no --verify-capacity switch, the run plays the events instead. A click on 1030 asks the
  // question, and no writes nothing and leaves the pane unchanged. A second click asks again, and
  // yes runs the check.
  Stick fake;
  fake.medium = R"({ "blockBytes": 4096, "wrapBytes": 6291456 })";
  fake.events = R"([ { "click": 1030 }, { "answer": "no" }, { "click": 1030 },
                     { "answer": "yes" } ])";
  const Result r = RunArgs({"--machine", Machine(fake), "--json", "--data-dir", DataDir()});
  ASSERT_EQ(r.code, 0) << r.err;
  const json steps = json::parse(r.out)["steps"];
  // One step comes before the events and one after each of the four events, so there are five.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0]["labels"]["1030"], (json{{"text", "Verify capacity(E:)"}, {"visible", true}}));
  const json question = steps[1]["questions"][0];
  EXPECT_EQ(question["caption"], "Verify capacity");
  // The question text includes the data directory given with --data-dir.
  EXPECT_NE(question["text"].get<std::string>().find(DataDir()), std::string::npos) << question;
  EXPECT_FALSE(steps[2].contains("questions"));
  EXPECT_EQ(steps[2]["pane"], steps[0]["pane"]);
  EXPECT_EQ(steps[4]["after"], "answer yes");
  // The pane ends its lines with \r\n, and the yes step raises no message box.
  const std::string pane = steps[4]["pane"];
  EXPECT_EQ(pane.rfind("Capacity verification of \\\\.\\PHYSICALDRIVE1: Generic Flash Disk", 0), 0u)
      << pane;
  EXPECT_NE(pane.find("  Verdict      : wrap-around: writes past 6291456 bytes land on earlier "
                      "blocks\r\n"),
            std::string::npos);
  EXPECT_NE(pane.find("read back as they were"), std::string::npos);
  EXPECT_EQ(steps[4]["messageBoxes"], json::array());
  EXPECT_EQ(JournalsLeft(), 0u);
}

}  // namespace
}  // namespace zentrova::app
