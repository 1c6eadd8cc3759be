// Drives, device instances, system information and events of a machine.

#include "support/machine.h"

#include <gtest/gtest.h>

#include "platform/storage_descriptor.h"
#include "support/requests.h"

namespace zentrova::platform::sim {
namespace {

using testing::MachineFromText;

// Reads the 32-bit little-endian offset stored at offsetField and returns the zero-terminated text
// that starts at that offset in the descriptor bytes. An offset of zero means the field was not
// given, and it comes back as "<absent>" so it can be compared like any other string.
std::string CString(const std::vector<std::uint8_t>& d, std::size_t offsetField) {
  const std::uint32_t at = ReadLe32(d, offsetField);
  if (at == 0) return "<absent>";
  return std::string(reinterpret_cast<const char*>(d.data() + at));
}

TEST(Drives, ServeEveryKeyOnTheirHandles) {
  // E: lists every key the machine can serve. C: gives only its root, so each query on C: checks
  // what a drive answers when a key is left out.
  auto m = MachineFromText(R"({ "drives": [
    { "root": "E:\\", "driveType": 2, "dosDevice": "\\Device\\HarddiskVolume5",
      "descriptor": { "busType": 7, "vendor": "Generic ", "product": "Flash Disk      ", "revision": null },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 },
      "characteristics": "0x4", "fileSystem": "FAT32", "totalBytes": 8002732032,
      "geometry": { "cylinders": 973, "mediaType": 11, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "partitionLength": 8001683456, "hiddenSectors": 2048,
                     "partitionNumber": 1, "partitionType": 12, "bootIndicator": 0, "recognized": 1, "rewrite": 0 } },
    { "root": "C:\\" } ] })");
  EXPECT_EQ(m->LogicalDriveStrings(), (std::vector<std::string>{"E:\\", "C:\\"}));
  // The driveType given for E: comes back as kDriveRemovable. C: gives none and answers
  // kDriveFixed. A root that is not listed answers kDriveNoRootDir rather than failing.
  EXPECT_EQ(m->GetDriveType("E:\\"), kDriveRemovable);
  EXPECT_EQ(m->GetDriveType("C:\\"), kDriveFixed);
  EXPECT_EQ(m->GetDriveType("Q:\\"), kDriveNoRootDir);
  // DosDeviceName takes the letter and colon without the trailing backslash, unlike the root
  // strings used by the other queries.
  EXPECT_EQ(m->DosDeviceName("E:"), "\\Device\\HarddiskVolume5");
  EXPECT_EQ(m->FileSystemName("E:\\"), "FAT32");
  EXPECT_EQ(m->VolumeTotalBytes("E:\\"), 8002732032u);
  EXPECT_FALSE(m->FileSystemName("C:\\"));
  EXPECT_FALSE(m->DosDeviceName("C:"));

  // The device number is served whatever access the handle was opened with, kNone included. The
  // lower-case "e:" opens the drive listed as "E:\\", so the path's case does not matter.
  for (Access access : {Access::kQuery, Access::kReadWrite, Access::kNone}) {
    const Handle h = m->Open("\\\\.\\e:", access);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(m->GetDeviceNumber(h)->deviceNumber, 1u);
    EXPECT_EQ(m->GetDeviceNumber(h)->partitionNumber, 1u);
  }
  const Handle volume = m->Open("\\\\.\\E:", Access::kReadWrite);
  const auto d = *m->StorageDescriptor(volume);
  // The busType given in the text is written into the descriptor's bus type field and reads back
  // as kBusUsb.
  EXPECT_EQ(ReadLe32(d, storage_descriptor::kBusType), storage_descriptor::kBusUsb);
  EXPECT_EQ(CString(d, storage_descriptor::kVendorIdOffset), "Generic ");
  EXPECT_EQ(CString(d, storage_descriptor::kProductIdOffset), "Flash Disk      ");
  // The revision is null, so its offset field stays zero and CString reports it as absent.
  EXPECT_EQ(CString(d, storage_descriptor::kProductRevisionOffset), "<absent>");
  // The descriptor's own length, at offset 4, must equal the number of bytes StorageDescriptor
  // returned.
  EXPECT_EQ(ReadLe32(d, 4), d.size());  // Size
  // characteristics is given as hex text, "0x4", and is served as the number 4.
  EXPECT_EQ(m->DeviceCharacteristics(volume), 4u);
  EXPECT_EQ(m->DriveGeometry(volume)->cylinders, 973);
  EXPECT_EQ(m->DriveGeometry(volume)->bytesPerSector, 512u);
  EXPECT_EQ(m->PartitionInfo(volume)->partitionLength, 8001683456);
  EXPECT_EQ(m->PartitionInfo(volume)->recognizedPartition, 1);

  // C: has no descriptor, device number or geometry, so each of these queries on its handle
  // returns nothing rather than an error.
  const Handle c = m->Open("\\\\.\\C:", Access::kReadWrite);
  EXPECT_FALSE(m->StorageDescriptor(c));
  EXPECT_FALSE(m->GetDeviceNumber(c));
  EXPECT_FALSE(m->DriveGeometry(c));
  m->Close(volume);
  // Once the handle is closed it answers nothing, even though the drive is still there.
  EXPECT_FALSE(m->StorageDescriptor(volume));
}

TEST(Drives, PhysicalDrivesOpenWhenListed) {
  auto m = MachineFromText(R"({ "physicalDrives": {
      "1": { "geometry": { "cylinders": 973 }, "lengthBytes": 8004304896 }, "2": {} },
    "drives": [ { "root": "E:\\" } ] })");
  // Physical drives are keyed by number. The name matches whatever its case, since
  // "PHYSICALDRIVE1" and "PhysicalDrive2" both open.
  const Handle one = m->Open("\\\\.\\PHYSICALDRIVE1", Access::kNone);
  EXPECT_EQ(m->DriveGeometry(one)->cylinders, 973);
  EXPECT_EQ(m->DiskLengthBytes(one), 8004304896u);
  // The length is the physical drive's: a volume handle has none.
  EXPECT_FALSE(m->DiskLengthBytes(m->Open("\\\\.\\E:", Access::kQuery)));
  // Drive 2 has an empty record: its handle opens, but it serves neither geometry nor length.
  const Handle two = m->Open("\\\\.\\PhysicalDrive2", Access::kNone);
  ASSERT_NE(two, kInvalidHandle);
  EXPECT_FALSE(m->DriveGeometry(two));
  EXPECT_FALSE(m->DiskLengthBytes(two));
  // Number 0 is not listed, so opening it gives kInvalidHandle.
  EXPECT_EQ(m->Open("\\\\.\\PHYSICALDRIVE0", Access::kNone), kInvalidHandle);
}

// Shared by two tests: a disk interface that gives every field, and a cdrom interface that gives
// only its path and instance id.
constexpr char kInterfaces[] = R"({ "interfaces": [
  { "class": "disk", "path": "\\\\?\\usbstor#disk&ven_generic#1",
    "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
    "instanceId": "USBSTOR\\DISK&VEN_GENERIC\\1",
    "properties": { "class": "DiskDrive", "friendlyName": "Generic Flash Disk USB Device", "removalPolicy": 3 },
    "parents": [ "USB\\VID_090C&PID_1000\\1", "USB\\ROOT_HUB20\\4" ],
    "eject": { "vetoes": 2 } },
  { "class": "cdrom", "path": "\\\\?\\ide#cdrom#2", "instanceId": "IDE\\CDROM\\2" } ] })";

TEST(Interfaces, AnswerPathsInstancesPropertiesAndParents) {
  auto m = MachineFromText(kInterfaces);
  // Only interfaces of the asked class are listed. A class with none gives an empty list, not a
  // failure.
  EXPECT_EQ(m->PresentInterfaces(InterfaceClass::kDisk),
            (std::vector<std::string>{"\\\\?\\usbstor#disk&ven_generic#1"}));
  EXPECT_TRUE(m->PresentInterfaces(InterfaceClass::kFloppy).empty());
  // The path is opened in upper case while the text lists it in lower case.
  const Handle h = m->Open("\\\\?\\USBSTOR#DISK&VEN_GENERIC#1", Access::kNone);
  EXPECT_EQ(m->GetDeviceNumber(h)->deviceNumber, 1u);
  EXPECT_EQ(m->Open("\\\\?\\ide#cdrom#2", Access::kNone), kInvalidHandle);  // no deviceNumber
  const std::string id = *m->InterfaceInstanceId("\\\\?\\usbstor#disk&ven_generic#1");
  EXPECT_EQ(id, "USBSTOR\\DISK&VEN_GENERIC\\1");
  // Properties are looked up by instance id. A property the record leaves out, here kDeviceDesc,
  // gives nothing.
  EXPECT_EQ(m->Property(id, DeviceProperty::kClass), "DiskDrive");
  EXPECT_EQ(m->Property(id, DeviceProperty::kFriendlyName), "Generic Flash Disk USB Device");
  EXPECT_FALSE(m->Property(id, DeviceProperty::kDeviceDesc));
  EXPECT_EQ(m->RemovalPolicy(id), 3u);
  EXPECT_FALSE(m->RemovalPolicy("IDE\\CDROM\\2"));

  // Parent walks the "parents" list in order: the first entry is the parent and the second is the
  // grandparent. The last entry has no parent of its own, and an instance with no list has none.
  const auto parent = m->Parent(id);
  EXPECT_EQ(parent, "USB\\VID_090C&PID_1000\\1");
  const auto grandparent = m->Parent(*parent);
  EXPECT_EQ(grandparent, "USB\\ROOT_HUB20\\4");
  EXPECT_FALSE(m->Parent(*grandparent));
  EXPECT_FALSE(m->Parent("IDE\\CDROM\\2"));
}

TEST(Interfaces, EjectVetoesAreUsedUpOneRequestAtATime) {
  auto m = MachineFromText(kInterfaces);
  const std::string parent = "usb\\vid_090c&pid_1000\\1";  // instance IDs ignore case
  // The request names the disk's first parent, and the eject record allows two vetoes. Each
  // request uses one, so the first two are vetoed and the third ejects.
  EXPECT_EQ(m->RequestEject(parent), EjectOutcome::kVetoed);
  EXPECT_EQ(m->RequestEject(parent), EjectOutcome::kVetoed);
  EXPECT_EQ(m->RequestEject(parent), EjectOutcome::kEjected);
  // An instance id the machine does not know gives kFailed, which is distinct from a veto.
  EXPECT_EQ(m->RequestEject("USB\\VID_FFFF\\9"), EjectOutcome::kFailed);
}

TEST(SystemInfo, RegistryIgnoresCaseOfKeysAndValueNames) {
  auto m = MachineFromText(R"({ "registry": {
    "HKLM\\SYSTEM\\Class\\{4D36E96A}\\0002": { "MatchingDeviceId": "pci\\ven_8086", "DriverDesc": "AHCI" } } })");
  // Key paths and value names match whatever their case.
  EXPECT_EQ(m->RegistryString("hklm\\system\\CLASS\\{4d36e96a}\\0002", "driverdesc"), "AHCI");
  EXPECT_EQ(m->RegistryString("HKLM\\SYSTEM\\Class\\{4D36E96A}\\0002", "MatchingDeviceId"),
            "pci\\ven_8086");
  EXPECT_FALSE(m->RegistryString("HKLM\\SYSTEM\\Class\\{4D36E96A}\\0002", "Missing"));
  // A key that is only a prefix of a listed key has no values of its own.
  EXPECT_FALSE(m->RegistryString("HKLM\\SYSTEM\\Class", "DriverDesc"));
}

TEST(SystemInfo, ClockIsFixedFailingOrReal) {
  // The fixed clock text becomes a struct tm. tm_year counts from 1900, while tm_mon and tm_yday
  // count from zero. tm_wday and tm_yday are worked out from the date, since the text does not
  // give them.
  const auto fixed = MachineFromText(R"({ "clock": "2012-09-20 15:56:02" })")->LocalTime();
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->tm_year, 112);
  EXPECT_EQ(fixed->tm_mon, 8);
  EXPECT_EQ(fixed->tm_mday, 20);
  EXPECT_EQ(fixed->tm_hour, 15);
  EXPECT_EQ(fixed->tm_min, 56);
  EXPECT_EQ(fixed->tm_sec, 2);
  EXPECT_EQ(fixed->tm_wday, 4);  // a Thursday
  EXPECT_EQ(fixed->tm_yday, 263);
  // The clock value "fail" makes LocalTime report failure instead of returning a time.
  EXPECT_FALSE(MachineFromText(R"({ "clock": "fail" })")->LocalTime());
  // With no clock given, the real local time is used, so only a lower bound can be checked.
  const auto real = MachineFromText("{}")->LocalTime();
  ASSERT_TRUE(real);
  EXPECT_GE(real->tm_year, 124);
}

TEST(SystemInfo, OsRecordsAsGivenOrTheDefault) {
  auto given = MachineFromText(R"({ "os": { "plain": { "platformId": 2, "major": 5, "minor": 1,
                                                       "build": 2600, "servicePack": "Service Pack 3" } } })");
  // When only the plain record is given, VersionExtended gives nothing; no extended record is made
  // up from it.
  EXPECT_FALSE(given->VersionExtended());
  EXPECT_EQ(given->VersionPlain()->build, 2600u);
  EXPECT_EQ(given->VersionPlain()->servicePack, "Service Pack 3");
  auto fallback = MachineFromText("{}");
  // With no "os" section, both records come from the default, which gives the major, minor and
  // build numbers checked here.
  ASSERT_TRUE(fallback->VersionExtended());
  EXPECT_EQ(fallback->VersionExtended()->major, 6u);
  EXPECT_EQ(fallback->VersionExtended()->build, 7601u);
  EXPECT_EQ(fallback->VersionPlain()->minor, 1u);
}

TEST(Events, AreValidatedIntoStructs) {
  auto m = MachineFromText(R"({
    "drives": [ { "root": "E:\\" } ],
    "events": [
      { "set": { "devices": { "late": {} }, "usb": { "hostControllers": [] } } },
      { "arrive": { "root": "F:\\", "device": "late" } },
      { "remove": "f" },
      { "notify": { "event": "0x8004", "deviceType": 5 } },
      { "select": "E" },
      { "click": 1022 },
      { "clickLink": "TRIM" },
      { "rightClick": "pane" },
      { "answer": "yes" } ] })");
  // Events are parsed and checked when the machine is read; reading them changes nothing on the
  // machine.
  const auto& e = m->Events();
  ASSERT_EQ(e.size(), 9u);
  // A set records the sections it names, in the order the text gives them.
  EXPECT_EQ(e[0].set.named, (std::vector<Section>{Section::kDevices, Section::kUsb}));
  EXPECT_EQ(e[1].kind, Event::Kind::kArrive);
  EXPECT_EQ(e[1].letter, 'F');
  // unitMask has one bit per letter counted from 'A', so F gives bit 5.
  EXPECT_EQ(e[1].unitMask, 1u << 5);
  EXPECT_EQ(e[2].kind, Event::Kind::kRemove);
  // A remove event carries the same event code that the notify event names explicitly, and its
  // letter may be given in lower case.
  EXPECT_EQ(e[2].eventCode, 0x8004u);
  EXPECT_EQ(e[3].eventCode, 0x8004u);
  EXPECT_EQ(e[3].deviceType, 5u);
  EXPECT_EQ(e[5].controlId, 1022);
  EXPECT_EQ(e[6].text, "TRIM");
  EXPECT_EQ(e[8].kind, Event::Kind::kAnswer);
  // The answer "yes" is stored as yes being true.
  EXPECT_TRUE(e[8].yes);
}

TEST(Events, EffectsChangeTheMachine) {
  auto m = MachineFromText(R"({
    "drives": [ { "root": "C:\\" }, { "root": "G:\\" } ],
    "devices": { "d": {} },
    "events": [ { "arrive": { "root": "E:\\", "device": "d", "fileSystem": "NTFS" } },
                { "set": { "registry": { "HKLM\\A": { "V": "1" } }, "devices": { "d2": {} } } } ] })");
  // AddDrive takes the drive from the arrive event. LogicalDriveStrings stays in letter order, so
  // E: lands between C: and G: even though it was added last.
  m->AddDrive(m->Events()[0].drive);
  EXPECT_EQ(m->LogicalDriveStrings(), (std::vector<std::string>{"C:\\", "E:\\", "G:\\"}));
  EXPECT_EQ(m->FileSystemName("E:\\"), "NTFS");
  // The handle is opened before the drive is removed, so that the pass-through below is sent on a
  // handle whose drive is gone.
  const Handle e = m->Open("\\\\.\\E:", Access::kReadWrite);
  m->RemoveDrive('E');
  EXPECT_EQ(m->LogicalDriveStrings(), (std::vector<std::string>{"C:\\", "G:\\"}));
  EXPECT_FALSE(m->FileSystemName("E:\\"));
  testing::ScsiRequest request("00 00 00 00 00 00", scsi_block::kNoData, 0);
  std::vector<std::uint8_t> buffer;
  EXPECT_FALSE(m->ScsiPassThrough(e, request.block, buffer));  // the handle outlived its drive

  // A set replaces whole sections; a drive naming a device the set removes is refused.
  EXPECT_THROW(m->ApplySet(R"({ "drives": [ { "root": "E:\\", "device": "d2" } ] })"),
               MachineError);
  // Before this set, d2 did not exist, which is why the earlier ApplySet threw. This set replaces
  // the registry and devices sections, so d2 now exists and d does not.
  m->ApplySet(m->Events()[1].set);
  EXPECT_EQ(m->RegistryString("hklm\\a", "v"), "1");
  m->ApplySet(R"({ "drives": [ { "root": "E:\\", "device": "d2" } ] })");
  // The drives section is replaced whole, so C: and G: are gone and only E: is left.
  EXPECT_EQ(m->LogicalDriveStrings(), (std::vector<std::string>{"E:\\"}));
  // The set replaced the devices section and d went with it, so adding a drive that names d
  // throws.
  EXPECT_THROW(m->AddDrive(R"({ "root": "H:\\", "device": "d" })"), MachineError);
}

}  // namespace
}  // namespace zentrova::platform::sim
