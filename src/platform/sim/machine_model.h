#pragma once
// The machine model: a machine file (format zentrova-machine/1) as data,
// section by section, exactly as much as the file says. The codec
// (machine_codec.h) reads it from JSON and writes it back; the simulated
// machine serves it; a capture fills one. Descriptor bytes, responders and
// rule counters are what the simulated machine makes of it, not part of it.

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/descriptor_builder.h"
#include "platform/sim/responder.h"
#include "platform/sim/simulated_medium.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform {

// The boundary's answers compare field by field in the model.
inline bool operator==(const DeviceNumber& a, const DeviceNumber& b) {
  return a.deviceType == b.deviceType && a.deviceNumber == b.deviceNumber &&
         a.partitionNumber == b.partitionNumber;
}
inline bool operator==(const DiskGeometry& a, const DiskGeometry& b) {
  return a.cylinders == b.cylinders && a.mediaType == b.mediaType &&
         a.tracksPerCylinder == b.tracksPerCylinder && a.sectorsPerTrack == b.sectorsPerTrack &&
         a.bytesPerSector == b.bytesPerSector;
}
inline bool operator==(const PartitionInformation& a, const PartitionInformation& b) {
  return a.startingOffset == b.startingOffset && a.partitionLength == b.partitionLength &&
         a.hiddenSectors == b.hiddenSectors && a.partitionNumber == b.partitionNumber &&
         a.partitionType == b.partitionType && a.bootIndicator == b.bootIndicator &&
         a.recognizedPartition == b.recognizedPartition && a.rewritePartition == b.rewritePartition;
}
inline bool operator==(const OsVersion& a, const OsVersion& b) {
  return a.platformId == b.platformId && a.major == b.major && a.minor == b.minor &&
         a.build == b.build && a.servicePack == b.servicePack && a.productType == b.productType &&
         a.suiteMask == b.suiteMask;
}

}  // namespace zentrova::platform

namespace zentrova::platform::sim {

// A value owned through a pointer (for the recursive USB tree) that copies
// and compares as the value it holds.
template <typename T>
class Owned {
 public:
  Owned() = default;
  Owned(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Owned(const Owned& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& other) { return *this = Owned(other); }
  Owned& operator=(Owned&&) noexcept = default;

  explicit operator bool() const { return value_ != nullptr; }
  T& operator*() const { return *value_; }
  T* operator->() const { return value_.get(); }
  T* get() const { return value_.get(); }
  bool operator==(const Owned& other) const {
    return value_ && other.value_ ? *value_ == *other.value_ : !value_ && !other.value_;
  }

 private:
  std::unique_ptr<T> value_;
};

using StorageDescriptorFields = platform::StorageDescriptorFields;

struct Drive {
  char letter = 0;  // upper case
  std::uint32_t driveType = kDriveFixed;
  std::optional<std::string> dosDevice;
  bool openQuery = true;
  bool openVolume = true;
  bool openEject = true;
  std::optional<StorageDescriptorFields> descriptor;
  std::optional<DeviceNumber> deviceNumber;
  std::optional<std::uint32_t> characteristics;
  std::optional<std::string> fileSystem;
  std::optional<std::uint64_t> totalBytes;
  std::optional<DiskGeometry> geometry;
  std::optional<PartitionInformation> partition;
  std::optional<std::string> device;  // a key of `devices`

  std::string Root() const { return std::string(1, letter) + ":\\"; }
  bool operator==(const Drive&) const = default;
};

struct PhysicalDrive {
  std::optional<DiskGeometry> geometry;
  std::optional<std::uint64_t> lengthBytes;  // the disk's length
  // The disk's blocks, for reading and writing them (its size is
  // lengthBytes).
  std::optional<MediumModel> medium;
  bool operator==(const PhysicalDrive&) const = default;
};

struct Interface {
  InterfaceClass interfaceClass = InterfaceClass::kDisk;
  std::string path;
  std::optional<DeviceNumber> deviceNumber;
  std::optional<std::string> instanceId;
  std::optional<std::string> className;
  std::optional<std::string> friendlyName;
  std::optional<std::string> deviceDesc;
  std::optional<std::uint32_t> removalPolicy;
  std::vector<std::string> parents;
  std::uint32_t vetoes = 0;  // eject requests still to veto
  bool operator==(const Interface&) const = default;
};

// A USB device: its descriptors as fields or texts (the simulated machine
// lays them out), or as exact bytes.
struct UsbDevice {
  DeviceDescriptorFields descriptor;
  std::optional<std::vector<std::uint16_t>> languages;           // string 0
  std::map<std::uint8_t, std::string> strings;                   // index -> UTF-8 text
  std::map<std::uint8_t, std::vector<std::uint8_t>> rawStrings;  // exact bytes, win over text
  std::optional<ConfigurationFields> configuration;              // maxPacketSize follows bcdUSB
  std::optional<std::vector<std::uint8_t>> rawConfiguration;     // wins over `configuration`
  bool connectionInformation = true;
  bool operator==(const UsbDevice&) const = default;
};

// Port connection status of a connected device.
inline constexpr std::uint32_t kPortConnected = 1;

// The driver key name a host controller reports when the file only says
// it has one: the USB class key and the controller number.
inline std::string DefaultDriverKeyName(std::uint32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "{36FC9E60-C465-11CF-8056-444553540000}\\" + digits;
}

struct Hub;

struct Port {
  std::uint32_t status = 0;  // 1: connected
  Owned<Hub> hub;
  std::optional<UsbDevice> device;
  bool operator==(const Port&) const = default;
};

struct Hub {
  std::string name;
  bool open = true;
  bool nodeInformation = true;
  std::vector<Port> ports;  // ports 1..n
  bool operator==(const Hub&) const = default;
};

struct HostController {
  std::uint32_t number = 0;
  std::optional<std::string> driverKeyName;  // absent: the request fails
  Owned<Hub> rootHub;
  bool operator==(const HostController&) const = default;
};

struct UsbTree {
  std::vector<HostController> hostControllers;
  bool operator==(const UsbTree&) const = default;
};

struct ScsiRule {
  std::vector<std::uint8_t> cdb;
  std::optional<Direction> direction;
  std::optional<std::uint32_t> transfer;
  std::optional<std::uint32_t> times;
  Answer answer;
  bool operator==(const ScsiRule&) const = default;
};

struct AtaRule {
  std::array<std::uint8_t, 7> taskFile{};
  std::optional<Direction> flags;
  std::optional<std::uint32_t> times;
  Answer answer;
  bool operator==(const AtaRule&) const = default;
};

// A rule for NVMe admin commands: the opcode and, when given, CDW10 and the
// namespace must match.
struct NvmeRule {
  std::uint8_t opcode = 0;
  std::optional<std::uint32_t> cdw10;
  std::optional<std::uint32_t> nsid;
  std::optional<std::uint32_t> times;
  Answer answer;  // kAborted: the controller answers an error status
  // Recorded by a capture on Windows: the device's protocol-specific
  // property refused the command and the adapter's answered it. A note
  // for the reader; the replay answers the same either way.
  bool adapterProperty = false;
  bool operator==(const NvmeRule&) const = default;
};

struct Device {
  std::vector<ScsiRule> scsi;
  Answer::Kind scsiDefault = Answer::Kind::kCheckCondition;
  std::vector<AtaRule> ata;
  Answer::Kind ataDefault = Answer::Kind::kFail;
  // NVMe admin commands; a device without rules and responder fails them.
  std::vector<NvmeRule> nvme;
  // The PCI Express link of the drive's controller.
  std::optional<PcieLink> pcieLink;
  // Really waited after every request (for responsiveness tests).
  std::uint32_t delayMs = 0;
  // What every request takes in the run's virtual time before it is
  // answered; a request whose latency reaches its time-out fails as timed
  // out. Nothing really waits.
  std::uint32_t latencyMs = 0;
  // The device answers this many requests, then never again (hangs) or
  // leaves the machine (vanishes: later requests fail as device gone).
  std::optional<std::uint32_t> hangAfter;
  std::optional<std::uint32_t> vanishAfter;
  // The reason of a failure whose rule names none (and of failing defaults).
  std::optional<FailureReason> failReason;
  std::optional<std::string> responder;  // a name of the responder registry
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  bool operator==(const Device&) const = default;
};

struct OsRecord {
  std::optional<OsVersion> extended;
  std::optional<OsVersion> plain;
  // The kernel's own version (extended form), which the manifest does not
  // cap. Absent: the system cannot tell it.
  std::optional<OsVersion> actual;
  // The name a system without a Windows version record gives itself.
  std::optional<std::string> native;
  bool operator==(const OsRecord&) const = default;
};

// Clock: the real local time, a fixed time, or a failing conversion.
struct Clock {
  enum class Kind { kReal, kFixed, kFail };
  Kind kind = Kind::kReal;
  std::tm time{};
  bool operator==(const Clock& other) const;
};

// Registry values: keys and value names as first written, looked up
// without case (by their folded form).
struct RegistryValue {
  std::string name;
  std::string text;
  bool operator==(const RegistryValue&) const = default;
};
struct RegistryKey {
  std::string name;
  std::map<std::string, RegistryValue> values;  // by folded value name
  bool operator==(const RegistryKey&) const = default;
};
using Registry = std::map<std::string, RegistryKey>;  // by folded key path

// The top-level sections of a machine, which events may replace with
// `set`. A section absent from the file holds its default.
struct Sections {
  Clock clock;
  std::optional<OsRecord> os;  // absent: the backend's own record
  Registry registry;
  std::vector<Drive> drives;
  std::map<std::uint32_t, PhysicalDrive> physicalDrives;
  std::vector<Interface> interfaces;
  UsbTree usb;
  std::map<std::string, Device> devices;
  // The PCI ID database's vendor names, by vendor ID.
  std::map<std::uint16_t, std::string> pciVendors;
  // The text of the drive database (drivedb.h); absent: the machine has none.
  std::optional<std::string> driveDatabase;
  bool operator==(const Sections&) const = default;
};

// The sections in the order the format lists them.
enum class Section {
  kClock,
  kOs,
  kRegistry,
  kDrives,
  kPhysicalDrives,
  kInterfaces,
  kUsb,
  kDevices,
  kPciVendors,
  kDriveDatabase
};

// The content of a `set`: the sections it names, in its order, and their
// new content (the other members of `values` stay at their defaults).
struct SectionsPatch {
  std::vector<Section> named;
  Sections values;
  bool operator==(const SectionsPatch&) const = default;
};

// One action of the machine's `events` list. The machine file describes
// it; the front end plays it.
struct Event {
  enum class Kind {
    kSet,
    kArrive,
    kRemove,
    kNotify,
    kSelect,
    kClick,
    kClickLink,
    kRightClick,
    kAnswer,
  };
  Kind kind = Kind::kSet;
  SectionsPatch set;            // kSet
  Drive drive;                  // kArrive
  char letter = 0;              // kRemove, kSelect (kArrive: the drive's)
  std::uint32_t eventCode = 0;  // kNotify
  std::uint32_t deviceType = 0;
  std::uint32_t unitMask = 0;
  std::uint32_t flags = 0;
  int controlId = 0;  // kClick
  std::string text;   // kClickLink: the link text; kRightClick: the target
  bool yes = false;   // kAnswer: yes, or no
  bool operator==(const Event&) const = default;
};

struct Machine {
  Sections sections;
  std::vector<Event> events;
  bool operator==(const Machine&) const = default;
};

}  // namespace zentrova::platform::sim
