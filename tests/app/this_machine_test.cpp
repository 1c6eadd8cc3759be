// The command line without --machine: this computer through the Linux
// backend, here a captured device tree given by ZENTROVA_SYSROOT.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "support/fake_sysfs_tree.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

// Points the Linux backend at the fake tree through ZENTROVA_SYSROOT for the lifetime of this
// object. setenv is called with overwrite 1, so it replaces any earlier value. The destructor
// removes the variable, so a later test does not read a stale root.
class SysrootFromTree {
 public:
  explicit SysrootFromTree(const std::string& root) {
    ::setenv("ZENTROVA_SYSROOT", root.c_str(), 1);
  }
  ~SysrootFromTree() { ::unsetenv("ZENTROVA_SYSROOT"); }
};

// Even with --json, the drive map goes to standard error, one letter per line with its partition
// node and any mount point. Standard output holds only the JSON. Table rows are keyed by strings,
// and each row is an array; only positions 0, 1, 3, 4 and 6 are checked here.
TEST(ThisMachine, PrintsTheDriveMapThenTheRowsOfEveryVolume) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  testing::AddSataSsdOnAhci(tree);
  SysrootFromTree sysroot(tree.root());

  std::ostringstream out, err;
  ASSERT_EQ(RunZentrova({"--json"}, out, err), 0) << err.str();
  EXPECT_NE(err.str().find("C: /dev/sdb1 on /media/user/USB DISK\nD: /dev/sda1\nE: /dev/sda2\n"),
            std::string::npos)
      << err.str();
  const auto result = nlohmann::json::parse(out.str());
  const auto& usbRow = result["table"]["67"];
  EXPECT_EQ(usbRow[0], "C");
  EXPECT_EQ(usbRow[4], "USB DISK");  // product text of the descriptor, trimmed
  EXPECT_EQ(usbRow[6], "SMI");
  EXPECT_EQ(usbRow[1], "090C");  // VID from the parent's instance ID
  EXPECT_EQ(usbRow[3], "AA00000000000489");
  EXPECT_TRUE(result["table"].contains("68"));
  EXPECT_TRUE(result["table"].contains("69"));

  // Without --json, the same drive map opens standard output instead of going to standard error.
  std::ostringstream textOut, textErr;
  ASSERT_EQ(RunZentrova({}, textOut, textErr), 0);
  EXPECT_TRUE(textOut.str().starts_with("C: /dev/sdb1 on /media/user/USB DISK\n")) << textOut.str();
}

// A live run with --capture writes what it read to a file. Replaying that file with --machine must
// give the same table, USB device list and commands. The two extra devices bring the table to five
// rows.
TEST(ThisMachine, ACaptureReplaysToTheSameRowsUsbListAndCommands) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  testing::AddCardReaderWithoutMedium(tree);
  testing::AddSataSsdOnAhci(tree);
  testing::AddOpticalDrive(tree);
  testing::ScratchDir dir;
  const std::string capture = (dir.path() / "capture.json").string();
  std::ostringstream live, liveErr;
  {
    // The scope closes before the replay so that ZENTROVA_SYSROOT is unset by then. The replay
    // therefore cannot read the fake tree and has only the capture to go on.
    SysrootFromTree sysroot(tree.root());
    ASSERT_EQ(RunZentrova({"--json", "--capture", capture}, live, liveErr), 0) << liveErr.str();
  }
  std::ostringstream replay, replayErr;
  ASSERT_EQ(RunZentrova({"--machine", capture, "--json"}, replay, replayErr), 0) << replayErr.str();

  const auto a = nlohmann::json::parse(live.str());
  const auto b = nlohmann::json::parse(replay.str());
  EXPECT_EQ(a["table"].size(), 5u);
  EXPECT_EQ(a["usbDevices"].size(), 2u);  // the flash disk and the card reader
  EXPECT_FALSE(a["commands"].empty());
  EXPECT_EQ(a["table"], b["table"]);
  EXPECT_EQ(a["usbDevices"], b["usbDevices"]);
  EXPECT_EQ(a["commands"], b["commands"]);
}

// With "-" as the target, the capture takes standard output for itself. The drive map and the
// run's usual output must then both appear on standard error.
TEST(ThisMachine, ACaptureToStandardOutputLeavesItTheMachineFileAlone) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  testing::AddSataSsdOnAhci(tree);
  testing::ScratchDir dir;
  const std::string capture = (dir.path() / "capture.json").string();
  SysrootFromTree sysroot(tree.root());

  // A capture holds what the run asked, and the text output asks for every
  // entry's report: each way of output is compared with a file capture of
  // the same way.
  for (const bool json : {false, true}) {
    std::vector<std::string> toFile = {"--capture", capture};
    std::vector<std::string> args = {"--capture", "-"};
    if (json) {
      toFile.push_back("--json");
      args.push_back("--json");
    }
    std::ostringstream fileOut, fileErr;
    ASSERT_EQ(RunZentrova(toFile, fileOut, fileErr), 0) << fileErr.str();
    std::ostringstream out, err;
    ASSERT_EQ(RunZentrova(args, out, err), 0) << err.str();
    // The file is opened only after the second run. That run captured to standard output, so the
    // file still holds what the first run wrote.
    std::ifstream written(capture);
    nlohmann::json captured = nlohmann::json::parse(out.str());
    nlohmann::json fromFile = nlohmann::json::parse(written);
    captured.erase("clock");  // the local time of each run
    fromFile.erase("clock");
    EXPECT_EQ(captured, fromFile) << json;
    // What standard output would have held goes to standard error.
    EXPECT_NE(err.str().find("C: /dev/sdb1 on /media/user/USB DISK\n"), std::string::npos);
    // In text mode, the whole standard output of the file-capture run must appear verbatim inside
    // standard error. In JSON mode, only the presence of the table key is checked.
    EXPECT_NE(err.str().find(json ? "\"table\"" : fileOut.str()), std::string::npos) << err.str();
  }
}

// An unwritable capture path ends the run with exit code 1 before any scan. The error carries the
// system's reason text, and standard output still receives a JSON object with the exit status.
TEST(ThisMachine, ACaptureFileThatCannotBeWrittenStopsBeforeTheScan) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  SysrootFromTree sysroot(tree.root());
  std::ostringstream out, err;
  EXPECT_EQ(RunZentrova({"--json", "--capture", tree.root() + "/no/such/dir/c.json"}, out, err), 1);
  EXPECT_NE(err.str().find("cannot write the capture file"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(": No such file or directory"), std::string::npos) << err.str();
  // No scan: only the error, in JSON as asked.
  EXPECT_EQ(nlohmann::json::parse(out.str())["exitStatus"], 1) << out.str();
}

// The text output names each drive by letter, model, size and whole-disk node, both in the list
// and in the section headings. D: and E: share /dev/sda but show different sizes.
TEST(ThisMachine, TheTextOutputShowsEachDrivesDiskNode) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  testing::AddSataSsdOnAhci(tree);
  SysrootFromTree sysroot(tree.root());
  std::ostringstream out, err;
  ASSERT_EQ(RunZentrova({"--offline"}, out, err), 0) << err.str();
  const std::string text = out.str();
  for (const char* line : {"\n  [C:\\] SMI USB DISK USB Device [7.5G] /dev/sdb\n",
                           "\n==== [C:\\] SMI USB DISK USB Device [7.5G] /dev/sdb ====\n",
                           "\n  [E:\\] Samsung SSD 870 ATA Device [232.4G] /dev/sda\n",
                           "\n==== [D:\\] Samsung SSD 870 ATA Device [0.5G] /dev/sda ====\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

// Positional names pick which drives get rows. A whole-disk node picks all of its partitions, and
// a partition node picks just that one. A /dev/disk symlink is followed to its disk. A mount
// point, or a drive letter in either case, picks that drive. Several names add their drives
// together.
TEST(ThisMachine, ADiskNodeLinkOrMountPointChoosesItsDrives) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);  // C: /dev/sdb1 on /media/user/USB DISK
  testing::AddSataSsdOnAhci(tree);      // D: /dev/sda1, E: /dev/sda2
  // The /dev/sdb node and the mount directory must exist inside the tree so that the symlink and
  // the mount point can resolve.
  tree.File("/dev/sdb", "");
  std::filesystem::create_directories(tree.root() + "/media/user/USB DISK");
  std::filesystem::create_directories(tree.root() + "/dev/disk/by-id");
  std::filesystem::create_symlink("../../sdb", tree.root() + "/dev/disk/by-id/usb-SMI-0:0");
  SysrootFromTree sysroot(tree.root());
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {{"/dev/sda"}, {"68", "69"}},
      {{"/dev/sda2"}, {"69"}},
      {{"/dev/disk/by-id/usb-SMI-0:0"}, {"67"}},
      {{"/media/user/USB DISK", "d:"}, {"67", "68"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--json", "--offline"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    std::ostringstream out, err;
    ASSERT_EQ(RunZentrova(args, out, err), 0) << err.str();
    const auto table = nlohmann::json::parse(out.str())["table"];
    std::vector<std::string> rows;
    // items() walks a default nlohmann object in key order, so the row keys come out sorted.
    for (const auto& [row, fields] : table.items()) rows.push_back(row);
    EXPECT_EQ(rows, c.rows) << c.names[0];
    // The drive map still names every drive.
    EXPECT_NE(err.str().find("C: /dev/sdb1 on /media/user/USB DISK\nD: /dev/sda1\nE: /dev/sda2\n"),
              std::string::npos);
  }
}

// A name that picks no drive ends the run with exit code 2 and exactly one error line. Nothing
// goes to standard output, and the drive map is not printed. The four cases are a missing path, a
// regular file, a directory with nothing mounted on it, and an unknown letter.
TEST(ThisMachine, ANodeThatChoosesNoDriveIsTheOnlyThingSaid) {
  testing::FakeTree tree;
  testing::AddUsbFlashBehindHub(tree);
  tree.File("/etc/hostname", "box\n");
  SysrootFromTree sysroot(tree.root());
  struct Case {
    std::string name;
    std::string err;
  };
  const Case cases[] = {
      {"/dev/sdz", "zentrova: /dev/sdz: No such file or directory\n"},
      {"/etc/hostname", "zentrova: /etc/hostname: not a block device\n"},
      {"/etc", "zentrova: /etc: no drive is mounted there\n"},
      {"Q", "zentrova: Q: no such drive\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunZentrova({c.name}, out, err), 2) << c.name;
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "") << c.name;
  }
}

}  // namespace
}  // namespace zentrova::app
