#pragma once
// The machine file, parsed and validated: everything the backend serves,
// ready to answer without any JSON work per call.

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/responder.h"

namespace zentrova::platform::sim {

struct Drive {
  char letter = 0;  // upper case
  std::string root;
  std::uint32_t driveType = kDriveFixed;
  std::optional<std::string> dosDevice;
  bool openQuery = true;
  bool openVolume = true;
  bool openEject = true;
  std::optional<std::vector<std::uint8_t>> descriptor;  // laid-out descriptor bytes
  std::optional<DeviceNumber> deviceNumber;
  std::optional<std::uint32_t> characteristics;
  std::optional<std::string> fileSystem;
  std::optional<std::uint64_t> totalBytes;
  std::optional<DiskGeometry> geometry;
  std::optional<PartitionInformation> partition;
  std::optional<std::string> device;
};

struct PhysicalDrive {
  std::optional<DiskGeometry> geometry;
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
};

struct UsbDevice {
  std::vector<std::uint8_t> deviceDescriptor;                 // 18 bytes
  std::map<std::uint8_t, std::vector<std::uint8_t>> strings;  // index -> descriptor; 0 = languages
  std::optional<std::vector<std::uint8_t>> configuration;
  bool connectionInformation = true;
};

struct Hub;

// Port connection status of a connected device.
inline constexpr std::uint32_t kPortConnected = 1;

// The driver key name a host controller reports when the file only says
// it has one: the USB class key and the controller number.
inline std::string DefaultDriverKeyName(std::uint32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "{36FC9E60-C465-11CF-8056-444553540000}\\" + digits;
}

struct Port {
  std::uint32_t status = 0;  // 1: connected
  std::unique_ptr<Hub> hub;
  std::optional<UsbDevice> device;
};

struct Hub {
  std::string name;
  bool open = true;
  bool nodeInformation = true;
  std::vector<Port> ports;  // ports 1..n
};

struct HostController {
  std::uint32_t number = 0;
  std::optional<std::string> driverKeyName;
  std::unique_ptr<Hub> rootHub;
};

struct UsbTree {
  std::vector<HostController> hostControllers;
};

struct ScsiRule {
  std::vector<std::uint8_t> cdb;
  std::optional<Direction> direction;
  std::optional<std::uint32_t> transfer;
  std::optional<std::uint32_t> times;
  Answer answer;
};

struct AtaRule {
  std::array<std::uint8_t, 7> taskFile{};
  std::optional<Direction> flags;
  std::optional<std::uint32_t> times;
  Answer answer;
};

struct Device {
  std::vector<ScsiRule> scsi;
  Answer::Kind scsiDefault = Answer::Kind::kCheckCondition;
  std::vector<AtaRule> ata;
  Answer::Kind ataDefault = Answer::Kind::kFail;
  std::uint32_t delayMs = 0;
  // The reason of a failure whose rule names none (and of failing defaults).
  std::optional<FailureReason> failReason;
  std::unique_ptr<Responder> responder;
  // Matches answered so far, per rule (for `times`).
  std::vector<std::uint32_t> scsiHits;
  std::vector<std::uint32_t> ataHits;
};

struct OsRecord {
  std::optional<OsVersion> extended;
  std::optional<OsVersion> plain;
  // The name a system without a Windows version record gives itself.
  std::optional<std::string> native;
};

// Clock: the real local time, a fixed time, or a failing conversion.
struct Clock {
  enum class Kind { kReal, kFixed, kFail };
  Kind kind = Kind::kReal;
  std::tm time{};
};

// Registry keys and value names folded to lower case.
using Registry = std::map<std::string, std::map<std::string, std::string>>;

// The top-level sections that events may replace with `set`. Every one is
// present; a section absent from the file holds its default.
struct Sections {
  Clock clock;
  OsRecord os;
  Registry registry;
  std::vector<Drive> drives;
  std::map<std::uint32_t, PhysicalDrive> physicalDrives;
  std::vector<Interface> interfaces;
  std::shared_ptr<const UsbTree> usb = std::make_shared<UsbTree>();
  std::map<std::string, Device> devices;
};

}  // namespace zentrova::platform::sim
