// Drive-to-device association and safe removal through simulated device
// trees.

#include "usb/association.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "core/core_state.h"
#include "platform/sim/sim_machine.h"
#include "usb/eject.h"

namespace zentrova::usb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These raw strings are JSON text: each doubled backslash decodes to one in the simulated machine.
// The ID's last segment, before "&0", is the serial the association reads.
constexpr char kFlashId[] =
    R"(USBSTOR\\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_8.07\\AA00000000000489&0)";
// This parent's ID supplies the VID 090C and PID 1000 that the row receives.
constexpr char kFlashParent[] = R"(USB\\VID_090C&PID_1000\\AA00000000000489)";
constexpr char kRootHub[] = R"(USB\\ROOT_HUB20\\4&2A3B4C5D&0)";

// One interface object.
std::string Interface(const std::string& cls, int number, const std::string& id,
                      const std::string& properties, const std::string& parents,
                      const std::string& path = "") {
  // Without an explicit path, one is made from the class, the number and the instance ID's length.
  // So two disks with the same number but IDs of different lengths still get distinct paths.
  const std::string p = path.empty() ? R"(\\\\?\\)" + cls + "#" + std::to_string(number) + "#" +
                                           std::to_string(id.size())
                                     : path;
  return R"({ "class": ")" + cls + R"(", "path": ")" + p +
         R"(", "deviceNumber": { "deviceType": 7, "deviceNumber": )" + std::to_string(number) +
         R"( }, "instanceId": ")" + id + R"(", "properties": { )" + properties +
         R"( }, "parents": [ )" + parents + " ] }";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

constexpr char kFlashProperties[] =
    R"("class": "DiskDrive", "friendlyName": "Generic Flash Disk USB Device", "deviceDesc": "Disk drive", "removalPolicy": 3)";

// Builds a machine with the single drive E:. The caller supplies the volume's device number and
// characteristics as raw JSON members, and the interface list.
std::string DriveMachine(const std::string& drive, const std::string& interfaces) {
  return R"({ "format": "zentrova-machine/1", "drives": [ { "root": "E:\\", "driveType": 2,
      "dosDevice": "\\Device\\HarddiskVolume5", "descriptor": { "busType": 7 }, )" +
         drive + R"( } ], "interfaces": [ )" + interfaces + " ] }";
}

// Device number 1 points at the interfaces numbered 1. Type 7 with characteristics 1 selects the
// disk class, as the class test below shows.
constexpr char kDisk1[] =
    R"("deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 1)";

// Runs one association for E:, collecting every diagnostic line into a string; serialStep decides
// whether the serial number is read.
struct Association {
  core::CoreState state;
  std::string diagnostics;

  Association(const std::string& machineText, bool serialStep) {
    auto machine = platform::sim::SimMachine::FromText(machineText, "assoc.json");
    state.diagnostics.SetWriter([this](std::string_view line) { diagnostics += line; });
    // E is made the current row before AssociateDrive runs, and row() later reads the same entry
    // by letter.
    state.table.setCurrentIndex('E');
    const platform::Handle query = machine->Open("\\\\.\\E:", platform::Access::kQuery);
    // The device number 1 passed here is the one the interfaces below are matched against.
    AssociateDrive(state, *machine, query, 1, serialStep);
    machine->Close(query);
  }
  const core::Row& row() const { return state.table.row('E'); }
};

// Of two disk interfaces, the one numbered 1 is taken. Its parent gives VID and PID in upper case
// and its own ID the serial. The parent's parent, the root hub, becomes the controller ID and is
// also logged.
TEST(Association, UsbFlashDisk) {
  const std::string interfaces = Interface("disk", 0, R"(IDE\\DISKWDC\\5&1)",
                                           R"("class": "DiskDrive")", Quoted("PCI\\\\VEN_8086")) +
                                 "," +
                                 Interface("disk", 1, kFlashId, kFlashProperties,
                                           Quoted(kFlashParent) + ", " + Quoted(kRootHub));
  const Association with(DriveMachine(kDisk1, interfaces), true);
  const core::Row& r = with.row();
  EXPECT_EQ(r[core::VidText], "090C");
  EXPECT_EQ(r[core::PidText], "1000");
  EXPECT_EQ(r[core::SerialNumber], "AA00000000000489");
  EXPECT_EQ(r[core::DeviceClass], "DiskDrive");
  EXPECT_EQ(r[core::FriendlyName], "Generic Flash Disk USB Device");
  EXPECT_EQ(r[core::ControllerInstanceId], "USB\\ROOT_HUB20\\4&2A3B4C5D&0");
  EXPECT_EQ(with.diagnostics,
            "    Parent of Parent Device Instance ID: USB\\ROOT_HUB20\\4&2A3B4C5D&0\n");

  // Without the serial step the serial stays empty, while VID and PID are still read from the
  // parent.
  const Association without(DriveMachine(kDisk1, interfaces), false);
  EXPECT_EQ(without.row()[core::SerialNumber], "");
  EXPECT_EQ(without.row()[core::VidText], "090C");
}

// Under an AHCI controller, the disk's first parent becomes the controller ID. No USB parent
// exists, so VID and PID stay empty, and nothing is logged.
TEST(Association, SataDiskOnAnAhciController) {
  const std::string ahci = R"(PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA)";
  const Association a(
      DriveMachine(
          R"("deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 0)",
          Interface(
              "disk", 1, R"(IDE\\DISKWDC_WD10EZEX\\5&1A2B3C4D&0&0.0.0)",
              R"("class": "DiskDrive", "friendlyName": "WDC WD10EZEX", "deviceDesc": "Disk drive", "removalPolicy": 1)",
              Quoted(ahci) + ", " + Quoted("ACPI\\\\PNP0A08\\\\0"))),
      false);
  EXPECT_EQ(a.row()[core::ControllerInstanceId], "PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA");
  EXPECT_EQ(a.row()[core::VidText], "");
  EXPECT_EQ(a.row()[core::PidText], "");
  EXPECT_EQ(a.row()[core::FriendlyName], "WDC WD10EZEX");
  EXPECT_EQ(a.diagnostics, "");
}

// Each case departs from the flash disk that got a serial (policy 3 plus a device description):
// policy 1, an ID segment of '&'-joined parts, no description, no policy. The serial stays empty,
// but the VID still comes from the parent.
TEST(Association, SerialNumberOnlyForRemovableDisksWithARealSerial) {
  struct Case {
    const char* what;
    std::string id;
    std::string properties;
  };
  const Case cases[] = {
      {"fixed removal policy", kFlashId,
       R"("class": "DiskDrive", "deviceDesc": "Disk drive", "removalPolicy": 1)"},
      {"made-up serial", R"(USBSTOR\\DISK&VEN_X&PROD_Y&REV_1.00\\7&2A3B4C5D&0)",
       R"("class": "DiskDrive", "deviceDesc": "Disk drive", "removalPolicy": 2)"},
      {"no device description", kFlashId, R"("class": "DiskDrive", "removalPolicy": 3)"},
      {"no removal policy", kFlashId, R"("class": "DiskDrive", "deviceDesc": "Disk drive")"},
  };
  for (const Case& c : cases) {
    const Association a(
        DriveMachine(kDisk1, Interface("disk", 1, c.id, c.properties, Quoted(kFlashParent))), true);
    EXPECT_EQ(a.row()[core::SerialNumber], "") << c.what;
    EXPECT_EQ(a.row()[core::VidText], "090C") << c.what;
  }
}

// Types 2 and 0x33 give the CD-ROM class without characteristics. Type 7 needs them: 5 gives
// floppy, 1 gives disk. Type 7 without characteristics, and type 0x24, give no class.
TEST(Association, InterfaceClassFollowsTheDriveIdentity) {
  EXPECT_EQ(AssociationClass(2, std::nullopt), platform::InterfaceClass::kCdrom);
  EXPECT_EQ(AssociationClass(0x33, std::nullopt), platform::InterfaceClass::kCdrom);
  EXPECT_EQ(AssociationClass(7, 0x5), platform::InterfaceClass::kFloppy);
  EXPECT_EQ(AssociationClass(7, 0x1), platform::InterfaceClass::kDisk);
  EXPECT_EQ(AssociationClass(7, std::nullopt), std::nullopt);
  EXPECT_EQ(AssociationClass(0x24, 0x1), std::nullopt);

  // A floppy volume is searched among the floppy interfaces only.
  const std::string both =
      Interface("disk", 1, "DISK\\\\ONE", R"("class": "DiskDrive")", Quoted(kFlashParent)) + "," +
      Interface("floppy", 1, "FLOPPY\\\\ONE", R"("class": "FloppyDisk")", Quoted(kFlashParent));
  // Characteristics 5 limit the search to the floppy interface, although the disk interface
  // carries the same number.
  const Association floppy(
      DriveMachine(
          R"("deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 5)", both),
      false);
  EXPECT_EQ(floppy.row()[core::DeviceClass], "FloppyDisk");
  // Without characteristics a disk volume has no class: nothing is found.
  const Association none(
      DriveMachine(R"("deviceNumber": { "deviceType": 7, "deviceNumber": 1 })", both), false);
  EXPECT_EQ(none.row()[core::DeviceClass], "");
}

// Both interfaces have number 1 and distinct paths. The 200-character ID is passed over and the
// 199-character one is read, so the buffer limit lies between them.
TEST(Association, AnInstanceIdTooLongForItsBufferPassesToTheNextInterface) {
  const std::string tooLong(200, 'A');
  const std::string fits(199, 'B');
  const Association a(
      DriveMachine(kDisk1,
                   Interface("disk", 1, tooLong, R"("class": "Long")", Quoted(kFlashParent)) + "," +
                       Interface("disk", 1, fits, R"("class": "Fits")", Quoted(kFlashParent))),
      false);
  EXPECT_EQ(a.row()[core::DeviceClass], "Fits");
}

// Safe removal.

struct Eject {
  std::unique_ptr<platform::sim::SimMachine> machine;
  core::Diagnostics diagnostics;
  // Each pause EjectDrive asks for is recorded here instead of slept.
  std::vector<std::chrono::milliseconds> waits;

  explicit Eject(const std::string& text)
      : machine(platform::sim::SimMachine::FromText(text, "eject.json")) {}
  int Run(char letter) {
    return EjectDrive(*machine, letter, diagnostics,
                      [this](std::chrono::milliseconds d) { waits.push_back(d); });
  }
};

// Builds the flash disk interface with an "eject" member whose vetoes count how many attempts are
// refused.
std::string EjectMachine(int vetoes, const std::string& drive = kDisk1,
                         const std::string& path = "") {
  std::string itf = Interface("disk", 1, kFlashId, kFlashProperties,
                              Quoted(kFlashParent) + ", " + Quoted(kRootHub), path);
  // Position size() - 2 is just before the object's closing " }", so the member lands inside the
  // interface object.
  itf.insert(itf.size() - 2, R"(, "eject": { "vetoes": )" + std::to_string(vetoes) + " }");
  return DriveMachine(drive, itf);
}

// Each vetoed attempt is followed by a 500 ms wait. Two vetoes end in ejection on the third try,
// while three vetoes use up all attempts after three waits. A lower-case letter is accepted too.
TEST(EjectDrive, RetriesAVetoedEjectUpToThreeTimes) {
  using std::chrono::milliseconds;
  Eject twice(EjectMachine(2));
  EXPECT_EQ(twice.Run('E'), kEjected);
  EXPECT_THAT(twice.waits, ElementsAre(milliseconds(500), milliseconds(500)));

  Eject thrice(EjectMachine(3));
  EXPECT_EQ(thrice.Run('e'), kNotEjected);
  EXPECT_THAT(thrice.waits, ElementsAre(milliseconds(500), milliseconds(500), milliseconds(500)));

  Eject lower(EjectMachine(0));
  EXPECT_EQ(lower.Run('e'), kEjected);
  EXPECT_THAT(lower.waits, IsEmpty());
}

TEST(EjectDrive, DrivesThatCannotBeEjectedFailAtOnce) {
  struct Case {
    const char* what;
    std::string machine;
    char letter;
  };
  // The raw prefix decodes to four characters, so the path has 1020. The detail record the comment
  // counts is five bytes more, 1025.
  const std::string longPath = R"(\\\\?\\)" + std::string(1016, 'p');  // detail of 1025 bytes
  // Every case here fails without a single retry wait.
  const Case cases[] = {
      {"not a letter", EjectMachine(0), '1'},
      {"no such drive", EjectMachine(0), 'Q'},
      {"network share",
       R"({ "format": "zentrova-machine/1", "drives": [ { "root": "E:\\", "driveType": 4,
           "dosDevice": "\\Device\\LanmanRedirector", )" +
           std::string(kDisk1) + " } ], \"interfaces\": [] }",
       'E'},
      {"no device number", EjectMachine(0, R"("characteristics": 1)"), 'E'},
      {"detail record above 1024 bytes", EjectMachine(0, kDisk1, longPath), 'E'},
  };
  for (const Case& c : cases) {
    Eject eject(c.machine);
    EXPECT_EQ(eject.Run(c.letter), kNotEjected) << c.what;
    EXPECT_THAT(eject.waits, IsEmpty()) << c.what;
  }
  // A disk without a DOS device name is taken for a disk, not a floppy.
  Eject noDosDevice(R"({ "format": "zentrova-machine/1", "drives": [ { "root": "E:\\",
      "driveType": 2, )" +
                    std::string(kDisk1) + R"( } ], "interfaces": [ )" +
                    Interface("disk", 1, kFlashId, kFlashProperties,
                              Quoted(kFlashParent) + ", " + Quoted(kRootHub)) +
                    " ] }");
  // With dosDevice absent, the drive is still treated as a disk, found among the disk interfaces
  // and ejected.
  EXPECT_EQ(noDosDevice.Run('E'), kEjected);
  // A detail record of exactly 1024 bytes is still searched.
  Eject limit(EjectMachine(0, kDisk1, R"(\\\\?\\)" + std::string(1015, 'p')));
  // With 1015 characters the record comes to exactly 1024 bytes, so the interface is still found
  // and ejected.
  EXPECT_EQ(limit.Run('E'), kEjected);
}

// What safe removal ejects: a disk on USB goes with its own USB device, a
// disk whose removal policy lets it go with itself, and nothing else; a
// controller, hub or root hub above a disk is never the target.
TEST(EjectDrive, TargetIsTheDisksOwnDeviceOrNothing) {
  // A disk ID whose parent is a PCI storage controller rather than a USB device.
  constexpr char kSataDisk[] = R"(IDE\\DISKWDC\\5&1&0&3.0.0)";
  constexpr char kController[] = R"(PCI\\VEN_8086&DEV_3A22&CC_0106\\3&11583659&0&FA)";
  // Disk properties with the given removal policy number.
  const auto properties = [](int policy) {
    return R"("class": "DiskDrive", "removalPolicy": )" + std::to_string(policy);
  };
  struct Case {
    const char* what;
    std::string interface;
    std::optional<std::string> target;
  };
  // Targets are plain literals with single backslashes, compared with the machine's decoded IDs. A
  // disk under a USB device yields that device whatever its policy. A non-USB disk yields itself
  // only with policy 2 or 3. A disk directly under a root hub yields nothing.
  const Case cases[] = {
      {"USB disk", Interface("disk", 1, kFlashId, properties(3), Quoted(kFlashParent)),
       R"(USB\VID_090C&PID_1000\AA00000000000489)"},
      {"USB disk with a fixed policy",
       Interface("disk", 1, kFlashId, properties(1), Quoted(kFlashParent)),
       R"(USB\VID_090C&PID_1000\AA00000000000489)"},
      {"fixed SATA disk", Interface("disk", 1, kSataDisk, properties(1), Quoted(kController)),
       std::nullopt},
      {"SATA disk without a policy",
       Interface("disk", 1, kSataDisk, R"("class": "DiskDrive")", Quoted(kController)),
       std::nullopt},
      {"hot-plug SATA disk", Interface("disk", 1, kSataDisk, properties(3), Quoted(kController)),
       R"(IDE\DISKWDC\5&1&0&3.0.0)"},
      {"orderly removal", Interface("disk", 1, kSataDisk, properties(2), Quoted(kController)),
       R"(IDE\DISKWDC\5&1&0&3.0.0)"},
      {"disk right under a root hub",
       Interface("disk", 1, kFlashId, properties(1), Quoted(kRootHub)), std::nullopt},
  };
  // Run sends exactly the request EjectTarget names. When the target is empty, no request is sent
  // and Run reports kNotEjected.
  for (const Case& c : cases) {
    Eject eject(DriveMachine(kDisk1, c.interface));
    EXPECT_EQ(EjectTarget(*eject.machine, 'E'), c.target) << c.what;
    EXPECT_EQ(eject.Run('E'), c.target ? kEjected : kNotEjected) << c.what;
    // EjectRequests lists every instance ID the simulated machine was asked to eject, in order.
    const std::vector<std::string> sent = eject.machine->EjectRequests();
    EXPECT_EQ(sent, c.target ? std::vector<std::string>{*c.target} : std::vector<std::string>{})
        << c.what;
  }
}

}  // namespace
}  // namespace zentrova::usb
