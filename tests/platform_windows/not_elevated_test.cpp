// Without administrator rights: the emulated Windows refuses volumes and
// physical drives for reading and writing, and the requests that need such
// a handle; the command line then inspects what it can through handles
// opened for queries and names what needs an administrator.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "platform/disk_files.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/win32_constants.h"
#include "support/machine.h"
#include "support/scratch_dir.h"

namespace zentrova::platform::windows {
namespace {

// The machine file shared by every test here and by the command-line runs.
const std::string kMachine =
    std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/machines/phison-flash.json";

// Reads the whole machine file and builds a fresh machine from its text.
std::unique_ptr<sim::SimMachine> Machine() {
  std::ifstream in(kMachine);
  return zentrova::testing::MachineFromText(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TEST(NotElevated, VolumesAndDisksOpenForQueriesOnly) {
  auto machine = Machine();
  // Builds faults that differ from the defaults only in the notElevated flag.
  const auto faults = [](bool notElevated) {
    Faults f;
    f.notElevated = notElevated;
    return f;
  };
  // Without elevation, read or read-write access to a volume or physical drive is refused, while
  // attribute-only or zero access opens. With elevation, read-write opens.
  const struct {
    const char* path;
    std::uint32_t access;
    bool elevated;
    bool opens;
  } cases[] = {
      {"\\\\.\\E:", kGenericRead | kGenericWrite, false, false},
      {"\\\\.\\E:", kGenericRead, false, false},
      {"\\\\.\\E:", kFileReadAttributes, false, true},
      {"\\\\.\\PHYSICALDRIVE1", kGenericRead, false, false},
      {"\\\\.\\PHYSICALDRIVE1", 0, false, true},
      {"\\\\.\\E:", kGenericRead | kGenericWrite, true, true},
  };
  for (const auto& c : cases) {
    // A new emulated Windows for each case, so the handle count starts at zero every time.
    EmulatedWindows windows(*machine, faults(!c.elevated));
    const WinHandle h =
        windows.CreateFileA(c.path, c.access, kFileShareRead | kFileShareWrite, kOpenExisting, 0);
    EXPECT_EQ(h != kInvalidWinHandle, c.opens) << c.path << " " << c.access;
    if (h == kInvalidWinHandle) {
      // Every refusal must be access denied, not some other error.
      EXPECT_EQ(windows.GetLastError(), error::kAccessDenied) << c.path;
    } else {
      windows.CloseHandle(h);
    }
    EXPECT_EQ(windows.OpenHandles(), 0u);
  }
}

TEST(NotElevated, AHandleForQueriesTakesQueriesButNoPassThrough) {
  auto machine = Machine();
  // Default faults, so the process is elevated. The refusal below therefore comes from the
  // handle's access, not from missing rights.
  EmulatedWindows windows(*machine);
  const WinHandle h = windows.CreateFileA("\\\\.\\E:", kFileReadAttributes,
                                          kFileShareRead | kFileShareWrite, kOpenExisting, 0);
  ASSERT_NE(h, kInvalidWinHandle);
  // Buffers of the native SCSI size, so the request is refused because of the handle and not
  // because of its size.
  std::vector<std::uint8_t> in(native_scsi::kSize), out(native_scsi::kSize);
  std::uint32_t returned = 0;
  EXPECT_FALSE(windows.DeviceIoControl(h, ioctl::kScsiPassThroughDirect, in, out, &returned));
  EXPECT_EQ(windows.GetLastError(), error::kAccessDenied);
  std::vector<std::uint8_t> number(device_number::kSize);
  // A query handle still answers the device-number request.
  EXPECT_TRUE(windows.DeviceIoControl(h, ioctl::kStorageGetDeviceNumber, {}, number, &returned));
  windows.CloseHandle(h);
  // The refused pass-through never reached the device.
  EXPECT_TRUE(machine->Commands().empty());
}

struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
};

Outcome RunCli(std::vector<std::string> args, const std::filesystem::path& root) {
  // Every run uses the same machine, stays offline and goes through the Windows API. Only the
  // arguments after these flags differ.
  args.insert(args.begin(), {"--machine", kMachine, "--offline", "--via-windows-api"});
  std::ostringstream out, err;
  DiskFiles files(root);
  const int code = app::RunZentrova(args, out, err, files);
  return {code, out.str(), err.str()};
}

TEST(NotElevated, TheCommandLineShowsWhatItCanAndNamesTheAdministrator) {
  zentrova::testing::ScratchDir dir;
  const Outcome elevated = RunCli({}, dir.path());
  // Both runs use the same scratch directory.
  const Outcome standard = RunCli({"--not-elevated"}, dir.path());
  ASSERT_EQ(elevated.code, 0) << elevated.err;
  ASSERT_EQ(standard.code, 0) << standard.err;
  // The exact text: it names the drive, the reason Windows gave, and both ways to get the rights.
  EXPECT_EQ(standard.err,
            "zentrova: controller details need administrator rights: Windows refused the "
            "commands to E: (access denied): run zentrova in a command prompt opened with Run as "
            "administrator, or open zentrova-gui (it asks for the rights), to read them\n");
  EXPECT_EQ(elevated.err, "");

  // The same drive is listed and reported, from what the storage queries
  // tell (its partition through the request that needs no access); only
  // what the pass-through requests read is missing.
  const auto throughPartition = [](const std::string& text) {
    // Cuts the text after the line holding "Aligned state". If that phrase is missing, both finds
    // yield npos and the whole text is kept.
    return text.substr(0, text.find('\n', text.find("Aligned state")));
  };
  // Up to the partition line, output without the rights matches output with them.
  EXPECT_EQ(throughPartition(standard.out), throughPartition(elevated.out));
  EXPECT_NE(standard.out.find("Have been Aligned"), std::string::npos) << standard.out;
  EXPECT_NE(elevated.out.find("\nController      : Phison"), std::string::npos) << elevated.out;
  // The controller line, which comes from pass-through reads, is missing without the rights.
  EXPECT_EQ(standard.out.find("\nController      :"), std::string::npos) << standard.out;

  // Every request sent was refused for want of the rights, none reached
  // the device.
  const Outcome json = RunCli({"--not-elevated", "--json"}, dir.path());
  // The JSON report lists every command sent, so each can be checked for its refusal reason.
  ASSERT_EQ(json.code, 0) << json.err;
  const nlohmann::json commands = nlohmann::json::parse(json.out)["commands"];
  ASSERT_FALSE(commands.empty());
  // Every command failed with needs-privilege, which shows none was refused for any other reason.
  for (const nlohmann::json& c : commands) {
    EXPECT_EQ(c["result"], "fail") << c.dump();
    EXPECT_EQ(c["reason"], "needs-privilege") << c.dump();
  }
}

}  // namespace
}  // namespace zentrova::platform::windows
