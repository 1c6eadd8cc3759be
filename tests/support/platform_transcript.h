/*
 * Pairs a rich JSON machine description with a Transcript, which drives a Platform through a fixed
 * sequence of calls and writes each answer as one text line. Of visits every logical drive, then
 * four physical drive numbers, the disk and CD-ROM interfaces, three host controllers with their
 * hub trees, and finally the system queries. Calls are made even on handles whose open failed, and
 * with fixed request bytes, so failing answers are recorded alongside successful ones. Two
 * backends answer alike when the strings they produce for the same machine are equal.
 */
#pragma once
// A machine that gives every kind of answer a device and a system can
// give, and a transcript of every answer of every call a scan makes, in a
// fixed order: two backends answer alike when their transcripts are equal.

#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hex_text.h"
#include "platform/platform.h"
#include "support/requests.h"

namespace zentrova::testing {

using platform::Access;
using platform::DeviceNumber;
using platform::DeviceProperty;
using platform::DiskGeometry;
using platform::Handle;
using platform::InterfaceClass;
using platform::kInvalidHandle;
using platform::OsVersion;
using platform::PartitionInformation;
using platform::Platform;
using platform::SpacedHex;
using platform::UsbNodeConnection;

// Many members here are set to false, null, left out or marked to fail, next to fully filled
// entries, so a scan's transcript holds both kinds of answer.
inline constexpr const char* kRichMachine = R"({
  "clock": "2024-03-01 10:20:30",
  "os": { "plain": { "platformId": 2, "major": 6, "minor": 1, "build": 7601 },
          "native": "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64" },
  "registry": { "HKLM\\SYSTEM\\Key": { "DriverDesc": "AHCI Controller \u00e9" } },
  "driveDatabase": "{ \"USB: ; JMicron JMS578\", \"0x152d:0x0578\", \"\", \"\", \"-d sat\" },\n",
  "drives": [
    { "root": "E:\\", "driveType": 2, "dosDevice": "\\Device\\HarddiskVolume5",
      "descriptor": { "busType": 7, "vendor": "SMI     ", "product": "USB DISK        ", "revision": "1100", "serial": "AA01" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 },
      "characteristics": 1, "fileSystem": "FAT32", "totalBytes": 8002732032,
      "geometry": { "cylinders": 973, "mediaType": 11, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "partitionLength": 8001683456, "hiddenSectors": 2048, "partitionNumber": 1, "partitionType": 12, "bootIndicator": 1, "recognized": 1 },
      "device": "flash" },
    { "root": "F:\\", "openVolume": false, "descriptor": { "busType": 11 } },
    { "root": "G:\\", "driveType": 3, "deviceNumber": { "deviceType": 7, "deviceNumber": 2, "partitionNumber": 1 }, "device": "ssd" }
  ],
  "physicalDrives": { "2": { "geometry": { "cylinders": 30401, "mediaType": 12, "tracksPerCylinder": 255, "sectorsPerTrack": 63, "bytesPerSector": 512 } }, "3": {} },
  "interfaces": [
    { "class": "disk", "path": "\\\\?\\usbstor#disk&ven_smi#aa01&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "instanceId": "USBSTOR\\DISK&VEN_SMI\\AA01&0",
      "properties": { "class": "DiskDrive", "friendlyName": "SMI USB DISK USB Device", "removalPolicy": 3 },
      "parents": [ "USB\\VID_090C&PID_1000\\AA01", "USB\\ROOT_HUB30\\4&1&0" ] },
    { "class": "cdrom", "path": "\\\\?\\ide#cdrom#1", "instanceId": "IDE\\CDROM\\1" }
  ],
  "usb": { "hostControllers": [
    { "number": 0, "rootHub": { "name": "USB#ROOT_HUB30#1", "ports": [
      null,
      { "hub": { "name": "USB#VID_05E3&PID_0608#2", "ports": [ null, { "status": 2 },
          { "device": { "descriptor": { "bcdUSB": "0x0200", "idVendor": "0x090C", "idProduct": "0x1000", "bcdDevice": "0x1100", "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
                        "languages": [ "0x0409" ], "strings": { "1": "SMI Corporation", "2": "USB DISK", "3": "AA01" },
                        "configuration": { "bMaxPower": 100 } } } ] },
        "device": { "descriptor": { "bDeviceClass": 9, "idVendor": "0x05E3", "idProduct": "0x0608" } } },
      { "device": { "connectionInformation": false } } ] } },
    { "number": 1, "driverKeyName": false, "rootHub": { "name": "USB#ROOT_HUB#9", "nodeInformation": false } } ] },
  "devices": {
    "flash": {
      "scsi": [
        { "cdb": "06 56 00 00 80 00 00 00 00 00 00 00", "times": 1, "data": "98 DE 95 32" },
        { "cdb": "06 56 00 00 80 00 00 00 00 00 00 00", "transfer": 512, "data": { "size": 512, "at": { "0": "01 02", "0x1FE": "55 AA" } } },
        { "cdb": "06 05 00 00 00 00 00 00 00 00 00 01", "times": 2, "fail": true },
        { "cdb": "06 05 00 00 00 00 00 00 00 00 00 01", "data": "50 68 49 73 4F 6E", "transferred": 1024 },
        { "cdb": "06 F0 00 00 00 00 00 00 00 00 00 00", "direction": "out", "ok": true, "transferred": 7 },
        { "cdb": "00 00 00 00 00 00", "ok": true }
      ] },
    "ssd": {
      "ata": [
        { "taskFile": "00 00 00 00 00 A0 EC", "flags": "in", "data": { "size": 512, "words": { "0": "0x0040", "217": 1 }, "ataString": { "27-46": "Samsung SSD 870" } } },
        { "taskFile": "00 00 00 00 00 A0 EC", "ok": true },
        { "taskFile": "D0 01 00 4F C2 A0 B0", "times": 1, "fail": true },
        { "taskFile": "EF 02 00 00 00 A0 B0", "flags": "out", "ok": true }
      ],
      "ataDefault": "aborted" } }
})";

// Writes every answer of every call a scan makes, in a fixed order.
class Transcript {
 public:
  // The platform must outlive the Transcript. All output goes into one stream, so a second call to
  // Of returns the first text followed by a second run of the sequence.
  explicit Transcript(Platform& p) : p_(p) {}

  // Physical drives 0 to 3 and host controllers 0 to 2 are probed whatever the machine holds, so a
  // backend's answer for an absent device is compared too.
  std::string Of() {
    for (const std::string& root : p_.LogicalDriveStrings()) Drive(root);
    for (int n = 0; n < 4; ++n) Physical(n);
    Interfaces();
    for (int n = 0; n < 3; ++n) HostController(n);
    System();
    return out_.str();
  }

 private:
  // An absent answer prints as "fails", which keeps it apart from an empty string; an empty string
  // prints as nothing after the colon.
  template <typename T>
  void Put(const char* what, const std::optional<T>& answer) {
    out_ << what << ": ";
    if (answer) {
      out_ << Text(*answer);
    } else {
      out_ << "fails";
    }
    out_ << '\n';
  }
  static std::string Text(const std::string& s) { return s; }
  static std::string Text(std::uint64_t n) { return std::to_string(n); }
  static std::string Text(std::uint32_t n) { return std::to_string(n); }
  // std::to_string takes the byte as a number, so a port count of 4 prints "4" rather than a
  // control character.
  static std::string Text(std::uint8_t n) { return std::to_string(n); }
  static std::string Text(const std::vector<std::uint8_t>& b) { return SpacedHex(b); }
  static std::string Text(const DeviceNumber& n) {
    return std::to_string(n.deviceType) + "/" + std::to_string(n.deviceNumber) + "/" +
           std::to_string(n.partitionNumber);
  }
  static std::string Text(const DiskGeometry& g) {
    return std::to_string(g.cylinders) + " " + std::to_string(g.mediaType) + " " +
           std::to_string(g.tracksPerCylinder) + " " + std::to_string(g.sectorsPerTrack) + " " +
           std::to_string(g.bytesPerSector);
  }
  static std::string Text(const PartitionInformation& p) {
    return std::to_string(p.startingOffset) + " " + std::to_string(p.partitionLength) + " " +
           std::to_string(p.hiddenSectors) + " " + std::to_string(p.partitionNumber) + " " +
           std::to_string(p.partitionType) + " " + std::to_string(p.bootIndicator) + " " +
           std::to_string(p.recognizedPartition);
  }
  static std::string Text(const UsbNodeConnection& c) {
    return std::to_string(c.connectionStatus) + (c.deviceIsHub ? " hub " : " ") +
           SpacedHex(c.deviceDescriptor);
  }
  static std::string Text(const OsVersion& v) {
    return std::to_string(v.platformId) + " " + std::to_string(v.major) + "." +
           std::to_string(v.minor) + "." + std::to_string(v.build) + " " + v.servicePack;
  }
  // Only tm_year, which counts from 1900, and tm_sec are written. Other fields may differ between
  // backends without changing the transcript.
  static std::string Text(const std::tm& t) {
    return std::to_string(t.tm_year) + " " + std::to_string(t.tm_sec);
  }

  // The buffer is filled with 0xA5 first, so bytes the backend did not write show as A5 and stay
  // apart from bytes it set to zero. The line records success, the transferred count and status
  // read back from the request, and the whole buffer.
  void Scsi(Handle h, const std::string& cdb, std::uint8_t dataIn, std::uint32_t transfer) {
    ScsiRequest r(cdb, dataIn, transfer);
    std::vector<std::uint8_t> buffer(transfer, 0xA5);
    const bool ok = p_.ScsiPassThrough(h, r.block, buffer).ok;
    out_ << "scsi " << cdb << ": " << ok << " " << r.Transferred() << " " << int(r.Status()) << " "
         << SpacedHex(buffer) << '\n';
  }
  // Always a 512-byte buffer filled with 0x5A, whatever the flags, so a transfer the other way, or
  // no transfer, leaves the fill visible. Unlike Scsi, only success and the buffer are written.
  void Ata(Handle h, const std::string& taskFile, std::uint16_t flags) {
    AtaRequest r(taskFile, flags);
    std::vector<std::uint8_t> buffer(512, 0x5A);
    const bool ok = p_.AtaPassThrough(h, r.block, buffer).ok;
    out_ << "ata " << taskFile << ": " << ok << " " << SpacedHex(buffer) << '\n';
  }

  // Opens the volume twice, first for queries and then read-write. Every later call is made even
  // when an open failed, so a backend's answer on an invalid handle enters the transcript. For
  // root "E:\" the DOS name asked for is "E:" and the path opened is \\.\E:.
  void Drive(const std::string& root) {
    out_ << "drive " << root << " type " << p_.GetDriveType(root) << '\n';
    Put("file system", p_.FileSystemName(root));
    Put("total", p_.VolumeTotalBytes(root));
    Put("dos", p_.DosDeviceName(root.substr(0, 2)));
    const std::string path = "\\\\.\\" + root.substr(0, 2);
    const Handle q = p_.Open(path, Access::kQuery);
    out_ << "query open " << (q != kInvalidHandle) << '\n';
    Put("descriptor", p_.StorageDescriptor(q));
    Put("number", p_.GetDeviceNumber(q));
    Put("characteristics", p_.DeviceCharacteristics(q));
    const Handle v = p_.Open(path, Access::kReadWrite);
    out_ << "volume open " << (v != kInvalidHandle) << '\n';
    Put("geometry", p_.DriveGeometry(v));
    Put("partition", p_.PartitionInfo(v));
    // Requests are repeated, and the first one is sent again with a shorter transfer, so answers
    // that change from call to call or with buffer length are recorded in sequence.
    for (int i = 0; i < 3; ++i) Scsi(v, "06 56 00 00 80 00 00 00 00 00 00 00", 1, 512);
    Scsi(v, "06 56 00 00 80 00 00 00 00 00 00 00", 1, 64);
    for (int i = 0; i < 4; ++i) Scsi(v, "06 05 00 00 00 00 00 00 00 00 00 01", 1, 1024);
    Scsi(v, "06 F0 00 00 00 00 00 00 00 00 00 00", 0, 16);
    Scsi(v, "00 00 00 00 00 00", 2, 0);
    Scsi(v, "12 00 00 00 24 00", 1, 36);
    Ata(v, "00 00 00 00 00 A0 EC", 2);
    Ata(v, "00 00 00 00 00 A0 EC", 0);
    for (int i = 0; i < 2; ++i) Ata(v, "D0 01 00 4F C2 A0 B0", 2);
    Ata(v, "EF 02 00 00 00 A0 B0", 4);
    Ata(v, "EF 03 00 00 00 A0 B0", 4);
    // Closed in the reverse order of opening.
    p_.Close(v);
    p_.Close(q);
  }

  // Opened with Access::kNone. Geometry is the only call made on this handle, and it is asked even
  // if the open failed.
  void Physical(int n) {
    const Handle h = p_.Open("\\\\.\\PHYSICALDRIVE" + std::to_string(n), Access::kNone);
    out_ << "physical " << n << " " << (h != kInvalidHandle) << '\n';
    Put("geometry", p_.DriveGeometry(h));
    p_.Close(h);
  }

  // Disk interfaces come before CD-ROM ones, each in the order the platform lists them.
  void Interfaces() {
    for (InterfaceClass c : {InterfaceClass::kDisk, InterfaceClass::kCdrom}) {
      for (const std::string& path : p_.PresentInterfaces(c)) {
        out_ << "interface " << path << '\n';
        const Handle h = p_.Open(path, Access::kNone);
        Put("number", p_.GetDeviceNumber(h));
        // The handle is closed before the instance-id lookups, since those take the interface path
        // rather than the handle.
        p_.Close(h);
        std::optional<std::string> id = p_.InterfaceInstanceId(path);
        Put("instance", id);
        // Without an instance id there is no key for properties or parents, so the rest of this
        // interface is skipped.
        if (!id) continue;
        Put("class", p_.Property(*id, DeviceProperty::kClass));
        Put("friendly", p_.Property(*id, DeviceProperty::kFriendlyName));
        Put("desc", p_.Property(*id, DeviceProperty::kDeviceDesc));
        // After the removal policy, the parent chain is walked until Parent fails. Each parent
        // found is written; the final failure is not.
        Put("policy", p_.RemovalPolicy(*id));
        while ((id = p_.Parent(*id))) Put("parent", id);
      }
    }
  }

  // Walks a hub tree depth-first. Ports are numbered from 1, a failed port count gives zero ports,
  // and a child hub is visited while its parent's handle is still open.
  void Hub(const std::string& name) {
    const Handle h = p_.Open("\\\\.\\" + name, Access::kWrite);
    out_ << "hub " << name << " " << (h != kInvalidHandle) << '\n';
    const auto ports = p_.HubPortCount(h);
    Put("ports", ports);
    for (std::uint32_t port = 1; port <= ports.value_or(0); ++port) {
      const auto c = p_.NodeConnection(h, port);
      Put("connection", c);
      // Only connections with status 1 get descriptor requests. Other connections, and failed
      // queries, are written and then passed over.
      if (!c || c->connectionStatus != 1) continue;
      // Each descriptor is asked for with length 4 and again with 255, so backends are compared on
      // a short read as well as a full one.
      for (std::uint16_t wValue : {0x0100, 0x0200, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304}) {
        Put("descriptor", p_.DescriptorFromNode(h, port, wValue, 0x0409, 4));
        Put("descriptor", p_.DescriptorFromNode(h, port, wValue, 0x0409, 255));
      }
      // Recurses into the name the port reports, if the platform gives one.
      if (auto child = p_.NodeConnectionName(h, port)) Hub(*child);
    }
    p_.Close(h);
  }

  void HostController(int n) {
    const Handle h = p_.Open("\\\\.\\HCD" + std::to_string(n), Access::kWrite);
    out_ << "host controller " << n << " " << (h != kInvalidHandle) << '\n';
    Put("driver key", p_.HcdDriverKeyName(h));
    const auto root = p_.RootHubName(h);
    Put("root hub", root);
    // The controller handle is closed before the root hub is walked, since Hub opens the hub by
    // its own name.
    p_.Close(h);
    if (root) Hub(*root);
  }

  void System() {
    Put("extended", p_.VersionExtended());
    Put("plain", p_.VersionPlain());
    Put("native", p_.NativeOsName());
    // The key and value name are asked for in different letter case from the machine's, so
    // backends are compared on case matching. The second lookup names a value the key lacks.
    Put("registry", p_.RegistryString("hklm\\system\\KEY", "driverdesc"));
    Put("registry", p_.RegistryString("HKLM\\SYSTEM\\Key", "Absent"));
    Put("clock", p_.LocalTime());
    Put("drive database", p_.DriveDatabaseText());
  }

  Platform& p_;
  std::ostringstream out_;
};

}  // namespace zentrova::testing
