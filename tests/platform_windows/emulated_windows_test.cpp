// The Windows backend over the emulated Windows answers every boundary
// call as the machine behind it does, closes everything it opens, and
// lives through the faults a real machine has.

#include "platform/windows/emulated_windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <tuple>

#include "platform/capture/machine_writer.h"
#include "platform/capture/recording_platform.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/windows_platform.h"
#include "support/machine.h"
#include "support/platform_transcript.h"
#include "ui/app_state.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::platform::windows {
namespace {

// The Windows backend over an emulated Windows over a machine.
struct WindowsOver {
  // Members are built in declaration order, not initializer-list order: machine first, then the
  // emulated Windows over *machine, then the backend over windows. Keep the three fields in this
  // order, or the later ones are built over members that do not exist yet.
  explicit WindowsOver(const std::string& machineJson, Faults faults = {})
      : machine(testing::MachineFromText(machineJson)),
        windows(*machine, std::move(faults)),
        backend(windows) {}
  std::unique_ptr<sim::SimMachine> machine;
  EmulatedWindows windows;
  WindowsPlatform backend;
};

// The same rich machine is queried twice, once directly and once through the backend over emulated
// Windows. Both transcripts must match, both device command logs must match, and no handle may be
// left open.
TEST(WindowsBackend, AnswersEveryCallAsTheMachineBehindItDoes) {
  // A second machine from the same text gives the direct run its own command log, so the two logs
  // can be compared entry by entry. In the direct transcript, each whole line that starts with
  // "native: " becomes "native: fails". The pattern needs a newline on each side, so a native line
  // at the very start of the transcript is not rewritten.
  auto direct = testing::MachineFromText(testing::kRichMachine);
  // Windows has a version record: it gives no name of its own.
  const std::string expected = std::regex_replace(
      testing::Transcript(*direct).Of(), std::regex("\nnative: [^\n]*\n"), "\nnative: fails\n");
  WindowsOver over(testing::kRichMachine);
  EXPECT_EQ(testing::Transcript(over.backend).Of(), expected);
  // Counted after the whole transcript, so every call that opened a handle has closed it again.
  EXPECT_EQ(over.windows.OpenHandles(), 0u);

  // The same requests reached the device, with the same outcome.
  const auto& a = direct->Commands();
  // over.machine is the machine behind the emulated Windows, so its log holds only what actually
  // crossed the boundary.
  const auto& b = over.machine->Commands();
  // ASSERT rather than EXPECT, so the loop below never indexes past the end of the shorter log.
  ASSERT_EQ(a.size(), b.size());
  // Each field is compared on its own, and the index in each message names the first command that
  // differs.
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].cdb, b[i].cdb) << i;
    EXPECT_EQ(a[i].taskFile, b[i].taskFile) << i;
    EXPECT_EQ(a[i].direction, b[i].direction) << i;
    EXPECT_EQ(a[i].transfer, b[i].transfer) << i;
    EXPECT_EQ(a[i].ok, b[i].ok) << i;
    EXPECT_EQ(a[i].reason, b[i].reason) << i;
    EXPECT_EQ(a[i].transferred, b[i].transferred) << i;
    EXPECT_EQ(a[i].payloadSha256, b[i].payloadSha256) << i;
  }
}

// Each check runs twice, once on the simulated machine and once through Windows. Each side has its
// own machine built from the same text, so the veto count below starts fresh on each pass.
TEST(WindowsBackend, EjectAttemptsAndPropertiesOfEveryInterfaceClass) {
  const std::string machine = R"({
    "interfaces": [
      { "class": "floppy", "path": "\\\\?\\fdc#generic#1", "instanceId": "FDC\\GENERIC\\1",
        "properties": { "deviceDesc": "Floppy disk drive", "friendlyName": "" } },
      { "class": "disk", "path": "\\\\?\\usbstor#disk#aa01", "instanceId": "USBSTOR\\DISK\\AA01&0",
        "parents": [ "USB\\VID_090C&PID_1000\\AA01" ], "eject": { "vetoes": 2 } } ] })";
  auto direct = testing::MachineFromText(machine);
  WindowsOver over(machine);
  // The static_casts give the braced list a single element type (Platform*), so one loop can drive
  // both implementations through the common interface.
  for (Platform* p :
       {static_cast<Platform*>(direct.get()), static_cast<Platform*>(&over.backend)}) {
    // Labels every failure with the pass it happened in.
    SCOPED_TRACE(p == direct.get() ? "simulated" : "through Windows");
    EXPECT_EQ(p->PresentInterfaces(InterfaceClass::kFloppy),
              std::vector<std::string>{"\\\\?\\fdc#generic#1"});
    // The machine lists the path in lower case and the query uses upper case, so looking up an
    // instance ID by interface path must ignore case on both sides.
    EXPECT_EQ(p->InterfaceInstanceId("\\\\?\\FDC#GENERIC#1"), "FDC\\GENERIC\\1");
    EXPECT_EQ(p->Property("FDC\\GENERIC\\1", DeviceProperty::kDeviceDesc), "Floppy disk drive");
    // The machine gives friendlyName as an empty string, which reads back as "". A property the
    // machine does not give at all, such as kClass on the next line, reads back as nullopt.
    EXPECT_EQ(p->Property("FDC\\GENERIC\\1", DeviceProperty::kFriendlyName), "");
    EXPECT_EQ(p->Property("FDC\\GENERIC\\1", DeviceProperty::kClass), std::nullopt);
    const std::string parent = "USB\\VID_090C&PID_1000\\AA01";
    // The machine declares two vetoes for this parent. The first two requests are vetoed and the
    // third ejects, so the count carries over between calls on one platform.
    EXPECT_EQ(p->RequestEject(parent), EjectOutcome::kVetoed);
    EXPECT_EQ(p->RequestEject(parent), EjectOutcome::kVetoed);
    EXPECT_EQ(p->RequestEject(parent), EjectOutcome::kEjected);
    // An instance ID that names no device yields kFailed, not kVetoed.
    EXPECT_EQ(p->RequestEject("USB\\VID_0000&PID_0000\\NONE"), EjectOutcome::kFailed);
  }
  // Only the emulated Windows counts handles. Checking here covers every call made in the
  // through-Windows pass.
  EXPECT_EQ(over.windows.OpenHandles(), 0u);
}

// What a whole start-up refresh (scan, association, USB walk) left, run
// offline.
struct Refreshed {
  // The fields are copies taken from the app state once the refresh is over, so they outlive the
  // dialog and its state.
  core::DriveTable table;
  std::vector<std::string> usbDevices;
  nvme::NvmeState nvme;
};

// Runs the dialog's start-up refresh against the given platform with the network switched off and
// an offline Web, waits until the dialog is idle, then copies the results out.
Refreshed Refresh(Platform& platform) {
  ui::AppState state;
  state.net.networkEnabled = false;
  ui::ScreenRecord screen;
  Web offline;
  {
    // The dialog lives in its own block, so it is destroyed before state is read on the return
    // line.
    ui::Dialog dialog(state, platform, offline, screen);
    dialog.Start();
    dialog.WaitIdle();
  }
  // Copied by value, because state is destroyed when this function returns.
  return {state.core.table, state.usb.devices, state.nvme};
}

std::string DemoMachine() {
  // The file is read whole into a string. If the file cannot be opened, the stream fails and the
  // result is an empty string rather than an error.
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const core::Row& RowOf(const Refreshed& r, char letter) {
  // IndexOf maps the drive letter to its row in the table.
  return r.table.row(core::DriveTable::IndexOf(letter));
}

// The NVMe drive of a letter, when one was read.
const nvme::NvmeDrive* NvmeOf(const Refreshed& r, char letter) {
  // A linear search: the first drive read with the letter wins. nullptr means no NVMe data was
  // read for that letter, as when the protocol query is refused.
  for (const auto& [index, drive] : r.nvme.drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

// Names the hub that the disconnect fault applies to.
constexpr const char* kRootHub30 =
    "USB#ROOT_HUB30#4&1c2d3e4f&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";

// One fault scenario: a name for the trace, the faults to inject, and a check that may compare
// against the fault-free run and the machine's command log.
struct FaultCase {
  const char* name;
  Faults faults;
  // Checks the refresh against the one without faults.
  std::function<void(const Refreshed& faulty, const Refreshed& clean,
                     const std::vector<sim::CommandRecord>& commands)>
      check;
};

// One clean run gives the baseline. Each fault case then builds its own machine and emulated
// Windows from the same demo text and checks what the faults changed, and that nothing was left
// open.
TEST(WindowsBackend, InjectedFaultsLeaveFieldsEmptyAndNoHandleOpen) {
  const std::string demo = DemoMachine();
  // The baseline also goes through emulated Windows, so any difference a case sees comes from its
  // faults alone.
  WindowsOver cleanRun(demo);
  const Refreshed clean = Refresh(cleanRun.backend);
  // These ASSERTs pin down the baseline values the cases rely on. A change to the demo machine
  // then fails here, not as a misleading fault-case failure.
  ASSERT_EQ(RowOf(clean, 'F')[core::ControllerVendor], "SMI");
  ASSERT_EQ(RowOf(clean, 'F')[core::VidText], "090C");
  // At least three USB devices, so the cases that expect fewer devices than the clean run have
  // something to lose.
  ASSERT_GE(clean.usbDevices.size(), 3u);
  ASSERT_TRUE(NvmeOf(clean, 'C'));
  ASSERT_EQ(NvmeOf(clean, 'C')->link, (PcieLink{3, 4}));
  ASSERT_EQ(NvmeOf(clean, 'C')->vendorName, "Samsung Electronics Co Ltd");

  const std::vector<FaultCase> cases = {
      {"a drive that does not open is passed over",
       {.refusedOpens = {"\\\\.\\f:"}},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // Only F: is refused. E: still gets its controller vendor, so the scan carries on past a
         // drive it cannot open.
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "");
         EXPECT_EQ(RowOf(faulty, 'E')[core::ControllerVendor], "Phison");
       }},
      {"failing pass-through requests fail the commands, with their reason",
       {.failingIoctls = {{ioctl::kScsiPassThroughDirect, error::kNotSupported, 0}}},
       [](const Refreshed& faulty, const Refreshed&, const auto& commands) {
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "");
         EXPECT_EQ(RowOf(faulty, 'F')[core::VidText], "090C");  // the association still works
         // ASSERT first, so the loop below cannot pass by checking nothing.
         ASSERT_FALSE(commands.empty());
         for (const auto& c : commands) {
           // Only SCSI records are checked, because the fault targets the SCSI pass-through
           // request only.
           if (c.kind != sim::CommandRecord::Kind::kScsi) continue;
           EXPECT_FALSE(c.ok);
           EXPECT_EQ(c.reason, FailureReason::kNotSupported);
         }
       }},
      // C: takes four storage queries (its descriptor, three NVMe queries).
      {"a storage query that fails after two drives leaves the rest unscanned",
       {.failingIoctls = {{ioctl::kStorageQueryProperty, error::kIoDevice, 5}}},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // D: is still listed after the failure, while F: later in the scan gets no controller
         // vendor.
         EXPECT_EQ(RowOf(faulty, 'D')[core::DriveLetter], "D");
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "");
       }},
      {"without device numbers the association finds nothing",
       {.failingIoctls = {{ioctl::kStorageGetDeviceNumber, error::kInvalidFunction, 0}}},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // The VID comes from associating drives by device number, while the controller vendor
         // comes from the pass-through commands. Failing the first leaves the second intact.
         EXPECT_EQ(RowOf(faulty, 'F')[core::VidText], "");
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"a hub that disconnects in the middle of the walk loses its later ports",
       {.disconnectingHubs = {{kRootHub30, 4}}},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         // Losing hub ports shrinks the USB list, but the drive scan still reads F:'s controller.
         EXPECT_LT(faulty.usbDevices.size(), clean.usbDevices.size());
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"failing hub requests end the walk, not the scan",
       {.failingIoctls = {{ioctl::kUsbGetNodeConnectionInformation, error::kGenFailure, 1}}},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         EXPECT_LT(faulty.usbDevices.size(), clean.usbDevices.size());
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"an ntdll without the volume query",
       {.noVolumeQuery = true},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // Even without this query, F:'s controller is still read.
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"a storage driver without the NVMe query: no NVMe identity, the rest scanned",
       {.protocolQueryError = error::kNotSupported},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         // Without the NVMe query, C: has no NVMe entry and no serial, but it is still listed, and
         // the USB tree matches the clean run.
         EXPECT_EQ(NvmeOf(faulty, 'C'), nullptr);
         EXPECT_EQ(RowOf(faulty, 'C')[core::SerialNumber], "");
         EXPECT_EQ(RowOf(faulty, 'C')[core::DriveLetter], "C");
         EXPECT_EQ(faulty.usbDevices, clean.usbDevices);
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"log pages refused through the device's property are read through the adapter's",
       {.deviceLogQueryError = error::kNotSupported},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         // ASSERT before the dereference on the next line. Equal power-on hours show that the
         // adapter route returned the same health log as the clean run.
         ASSERT_TRUE(NvmeOf(faulty, 'C') && NvmeOf(faulty, 'C')->health);
         EXPECT_EQ(NvmeOf(faulty, 'C')->health->powerOnHours,
                   NvmeOf(clean, 'C')->health->powerOnHours);
       }},
      {"a log page the device's property fails otherwise is not asked again",
       {.deviceLogQueryError = error::kIoDevice},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // The health log is missing, but the identify data (the serial) was still read, so a
         // failed log page costs only the log.
         ASSERT_TRUE(NvmeOf(faulty, 'C'));
         EXPECT_FALSE(NvmeOf(faulty, 'C')->health);
         EXPECT_EQ(NvmeOf(faulty, 'C')->identity.serial, "S4EWNF0M812345");
       }},
      {"host controllers without their names HCD<n> are found by their interface class",
       {.noHcdNames = true},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         // With the HCD names gone, the interface-class route alone finds the same USB devices and
         // still yields F:'s VID.
         EXPECT_EQ(faulty.usbDevices, clean.usbDevices);
         EXPECT_EQ(RowOf(faulty, 'F')[core::VidText], "090C");
       }},
      {"host controllers without their interface class are found by their names",
       {.noHostControllerInterfaces = true},
       [](const Refreshed& faulty, const Refreshed& clean, const auto&) {
         EXPECT_EQ(faulty.usbDevices, clean.usbDevices);
       }},
      {"host controllers found neither way: no USB tree, the drives scanned",
       {.noHcdNames = true, .noHostControllerInterfaces = true},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // With neither route, the USB list is empty, yet drive scanning still reads F:'s
         // controller.
         EXPECT_TRUE(faulty.usbDevices.empty());
         EXPECT_EQ(RowOf(faulty, 'F')[core::ControllerVendor], "SMI");
       }},
      {"a PCI function without link properties: no link, the rest read",
       {.noLinkProperties = true},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // Only the link is missing. The identify data is still read.
         ASSERT_TRUE(NvmeOf(faulty, 'C'));
         EXPECT_EQ(NvmeOf(faulty, 'C')->link, std::nullopt);
         EXPECT_EQ(NvmeOf(faulty, 'C')->identity.serial, "S4EWNF0M812345");
       }},
      {"no pci.ids beside the program: no vendor names",
       {.refusedOpens = {EmulatedWindows::kPciIdsPath}},
       [](const Refreshed& faulty, const Refreshed&, const auto&) {
         // The same open-refusal fault used for drives also refuses the PCI ids file. Vendor names
         // vanish, but the link, read from device properties, stays the same as in the clean run.
         ASSERT_TRUE(NvmeOf(faulty, 'C'));
         EXPECT_EQ(NvmeOf(faulty, 'C')->vendorName, std::nullopt);
         EXPECT_EQ(NvmeOf(faulty, 'C')->link, (PcieLink{3, 4}));
       }},
  };
  // Each case builds its own machine and emulated Windows, so neither faults nor command logs
  // carry from one case to the next. clean is shared and only read.
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowsOver run(demo, c.faults);
    const Refreshed faulty = Refresh(run.backend);
    // The commands passed are those of this run's machine only.
    c.check(faulty, clean, run.machine->Commands());
    // Even when calls fail partway, every handle that was opened has been closed.
    EXPECT_EQ(run.windows.OpenHandles(), 0u);
  }
}

TEST(WindowsBackend, AMissingRegistryKeyReadsAsNoValue) {
  const std::string machine = R"({ "registry": {
      "HKLM\\SYSTEM\\ControlSet001\\Control\\Class\\{4d36e96a}\\0000": { "DriverDesc": "AHCI" },
      "HKLM\\SYSTEM\\Other": { "DriverDesc": "Other" } } })";
  const std::string key = "HKLM\\SYSTEM\\ControlSet001\\Control\\Class\\{4d36e96a}\\0000";
  WindowsOver plain(machine);
  // The value name is given in lower case and still finds "DriverDesc", so value names are matched
  // without regard to case.
  EXPECT_EQ(plain.backend.RegistryString(key, "driverdesc"), "AHCI");
  EXPECT_EQ(plain.backend.RegistryString(key, "Absent"), std::nullopt);
  // The key exists only under HKLM, so the same path under HKCU finds nothing: the hive is part of
  // the lookup.
  EXPECT_EQ(plain.backend.RegistryString("HKCU\\SYSTEM\\Other", "DriverDesc"), std::nullopt);

  // The fault names the key below the hive, with different letter case, and still hides the HKLM
  // key. Fault paths are therefore matched ignoring case and without the hive prefix.
  WindowsOver missing(machine, {.missingRegistryKeys = {"system\\controlset001\\control\\class\\"
                                                        "{4D36E96A}\\0000"}});
  EXPECT_EQ(missing.backend.RegistryString(key, "DriverDesc"), std::nullopt);
  // A key the fault does not name still reads normally.
  EXPECT_EQ(missing.backend.RegistryString("HKLM\\SYSTEM\\Other", "DriverDesc"), "Other");
  // The two emulations count handles separately, so the sum is zero only if both closed everything
  // they opened.
  EXPECT_EQ(plain.windows.OpenHandles() + missing.windows.OpenHandles(), 0u);
}

// Through Windows an NVMe command reaches the machine as the caller asked
// it (namespace, length, time-out); one that Windows cannot express fails
// as not supported and reaches nothing.
TEST(WindowsBackend, NvmeCommandsReachTheMachineAsAskedOrNotAtAll) {
  const std::string demo = DemoMachine();
  // A directly driven machine serves as the reference for what the device should see.
  auto direct = testing::MachineFromText(demo);
  WindowsOver over(demo);
  NvmeAdminCommand identify;
  identify.opcode = kNvmeOpIdentify;
  identify.cdw[0] = kCnsNamespace;
  identify.handleNamespace = true;
  identify.timeoutMs = 2500;
  // A copy of identify with only the opcode changed, so the refusal below can come only from the
  // opcode.
  NvmeAdminCommand features = identify;
  features.opcode = 0x0A;  // Get Features
  std::vector<std::vector<std::uint8_t>> answers;
  for (Platform* p :
       {static_cast<Platform*>(direct.get()), static_cast<Platform*>(&over.backend)}) {
    const Handle h = p->Open("\\\\.\\C:", Access::kReadWrite);
    std::vector<std::uint8_t> data(4096, 0);
    // The completion starts non-zero, so reading status 0 afterwards shows the call actually wrote
    // it.
    NvmeCompletion completion{7, 7};
    EXPECT_TRUE(p->NvmeAdmin(h, identify, completion, data));
    EXPECT_EQ(completion.status, 0);
    answers.push_back(data);
    // Features is sent only through Windows. The direct machine's log then holds just the
    // identify, lining up with index 0 of the Windows log.
    if (p == &over.backend) {
      const PassThroughResult refused = p->NvmeAdmin(h, features, completion, data);
      EXPECT_FALSE(refused);
      EXPECT_EQ(refused.reason, FailureReason::kNotSupported);
    }
    p->Close(h);
  }
  // Both routes return the same identify data.
  EXPECT_EQ(answers[0], answers[1]);
  // Rules out the case where both buffers match only because neither was written.
  EXPECT_NE(answers[0], std::vector<std::uint8_t>(4096, 0));
  // Exactly one command reached the machine through Windows; the refused features command never
  // did.
  ASSERT_EQ(over.machine->NvmeCommands().size(), 1u);
  const sim::NvmeCommandRecord& a = direct->NvmeCommands().at(0);
  const sim::NvmeCommandRecord& b = over.machine->NvmeCommands().at(0);
  EXPECT_EQ(b.drive, 'C');
  // Tying the fields compares them all in one expectation, and the failure message prints both
  // tuples.
  EXPECT_EQ(std::tie(a.opcode, a.nsid, a.cdw10, a.transfer, a.timeoutMs, a.ok, a.status),
            std::tie(b.opcode, b.nsid, b.cdw10, b.transfer, b.timeoutMs, b.ok, b.status));
  // Checked on its own as well, so a timeout lost on both routes is still caught.
  EXPECT_EQ(b.timeoutMs, 2500u);
  EXPECT_EQ(over.windows.OpenHandles(), 0u);
}

// The health log goes through the device's property; only when the driver
// refuses it is it asked once more, through the adapter's, and the
// completion and the capture say so. The machine sees the same command.
TEST(WindowsBackend, TheHealthLogIsAskedThroughTheDeviceThenTheAdapter) {
  // One scenario for the health log: the faults to inject, whether the call succeeds, which
  // fallback route the completion should report, and how many commands reach the machine.
  struct Case {
    const char* name;
    Faults faults;
    bool ok;
    std::optional<NvmeRoute> fallback;
    std::size_t reached;  // commands that reached the machine
  };
  // Only kNotSupported and kInvalidParameter lead to the adapter route. Any other error, or having
  // no protocol query at all, fails the call with nothing reaching the machine.
  const std::vector<Case> cases = {
      {"the device's property answers", {}, true, std::nullopt, 1},
      {"refused as not supported",
       {.deviceLogQueryError = error::kNotSupported},
       true,
       NvmeRoute::kAdapterProperty,
       1},
      {"refused as a bad parameter",
       {.deviceLogQueryError = error::kInvalidParameter},
       true,
       NvmeRoute::kAdapterProperty,
       1},
      {"failed otherwise", {.deviceLogQueryError = error::kIoDevice}, false, std::nullopt, 0},
      {"no protocol query at all",
       {.protocolQueryError = error::kNotSupported},
       false,
       std::nullopt,
       0},
  };
  NvmeAdminCommand health;
  health.opcode = kNvmeOpGetLogPage;
  health.nsid = kNsidAll;
  // LogPageCdw10 packs the log page identifier and the 512-byte length into the command's first
  // dword.
  health.cdw[0] = LogPageCdw10(kLogHealth, 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowsOver over(DemoMachine(), c.faults);
    // The recorder sits between the test and the backend and keeps every call for the capture read
    // below.
    capture::RecordingPlatform recorder(over.backend);
    recorder.LogicalDriveStrings();
    const Handle h = recorder.Open("\\\\.\\C:", Access::kReadWrite);
    std::vector<std::uint8_t> data(512, 0);
    NvmeCompletion completion;
    EXPECT_EQ(recorder.NvmeAdmin(h, health, completion, data).ok, c.ok);
    EXPECT_EQ(completion.fallback, c.fallback);
    recorder.Close(h);
    // The captured calls are turned into machine JSON and then into text, so the route taken can
    // be searched for as a plain string.
    const std::string captured = capture::MachineJson(recorder.Captured()).dump();
    // The adapter marker must appear exactly when the completion reports a fallback, and never
    // otherwise.
    EXPECT_EQ(captured.find(R"("windowsProperty":"adapter")") != std::string::npos,
              c.fallback.has_value())
        << captured;
    // ASSERT, so the index into the command log below is valid.
    ASSERT_EQ(over.machine->NvmeCommands().size(), c.reached);
    if (c.reached) {
      // Whichever property answered, the command reaching the machine still names all namespaces.
      EXPECT_EQ(over.machine->NvmeCommands()[0].nsid, kNsidAll);
    }
    EXPECT_EQ(over.windows.OpenHandles(), 0u);
  }
}

// The kernel's own version reaches the backend through RtlGetVersion; a
// machine that does not know it has an ntdll without the call.
TEST(WindowsBackend, TheKernelsVersionComesFromRtlGetVersion) {
  WindowsOver known(R"({ "os": { "actual": { "platformId": 2, "major": 10, "minor": 0,
      "build": 22631, "servicePack": "SP9", "productType": 3, "suiteMask": 130 } } })");
  // Reads the version the machine gives under os.actual.
  const std::optional<OsVersion> v = known.backend.VersionActual();
  ASSERT_TRUE(v);
  // The expected tuple is built with the exact field types, so the comparison does not rest on
  // implicit conversions between integer widths.
  EXPECT_EQ(std::tie(v->platformId, v->major, v->minor, v->build, v->servicePack, v->productType,
                     v->suiteMask),
            std::make_tuple(2u, 10u, 0u, 22631u, std::string("SP9"), std::uint8_t{3},
                            std::uint16_t{130}));
  // A machine with no os entry: VersionActual gives nothing, while VersionExtended still answers.
  WindowsOver unknown("{}");
  EXPECT_FALSE(unknown.backend.VersionActual());
  EXPECT_TRUE(unknown.backend.VersionExtended());
}

}  // namespace
}  // namespace zentrova::platform::windows
