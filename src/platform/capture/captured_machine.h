#pragma once
// What a backend answered during one run, gathered by RecordingPlatform;
// MachineOf (machine_writer.h) makes a machine model of it. Only answers that were
// asked for are here: a call that failed, or was never made, stays absent.

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/responder.h"

namespace zentrova::platform::capture {

// How the opens of one kind of access went.
struct OpenOutcome {
  bool opened = false;
  bool refused = false;
  // Written as "false" only when the open never succeeded.
  bool Refused() const { return refused && !opened; }
};

struct CapturedDrive {
  std::optional<std::uint32_t> driveType;
  std::optional<std::string> dosDevice;
  OpenOutcome queryOpen, volumeOpen, ejectOpen;
  std::optional<std::vector<std::uint8_t>> descriptor;
  std::optional<DeviceNumber> deviceNumber;
  std::optional<std::uint32_t> characteristics;
  std::optional<std::string> fileSystem;
  std::optional<std::uint64_t> totalBytes;
  std::optional<DiskGeometry> geometry;
  std::optional<PartitionInformation> partition;
};

// A physical drive that opened, and what its queries answered.
struct CapturedPhysicalDrive {
  std::optional<DiskGeometry> geometry;
  std::optional<std::uint64_t> lengthBytes;
};

struct CapturedInterface {
  InterfaceClass interfaceClass = InterfaceClass::kDisk;
  std::string path;
  std::optional<DeviceNumber> deviceNumber;
  std::optional<std::string> instanceId;
};

// Registry properties of one device instance.
struct CapturedInstance {
  std::optional<std::string> className;
  std::optional<std::string> friendlyName;
  std::optional<std::string> deviceDesc;
  std::optional<std::uint32_t> removalPolicy;
};

struct CapturedPort {
  std::optional<UsbNodeConnection> connection;
  bool connectionFailed = false;
  std::optional<std::string> hubName;  // the connection name of an external hub
  // Descriptor answers by wValue; the longest answer of each is kept (a
  // shorter request reads its first bytes).
  std::map<std::uint16_t, std::vector<std::uint8_t>> descriptors;
};

struct CapturedHub {
  std::string name;  // as first asked
  OpenOutcome open;
  std::optional<std::uint8_t> portCount;
  bool portCountFailed = false;
  std::map<std::uint32_t, CapturedPort> ports;
};

struct CapturedHostController {
  bool driverKeyAsked = false;
  std::optional<std::string> driverKeyName;
  std::optional<std::string> rootHubName;
};

// One pass-through request and what came back.
struct CapturedCommand {
  char drive = '?';  // the letter of the volume handle it was sent on
  sim::CommandKind kind = sim::CommandKind::kScsi;
  std::vector<std::uint8_t> command;  // SCSI: the CDB; ATA: the seven task-file bytes
  sim::Direction direction = sim::Direction::kNone;
  std::uint32_t transfer = 0;
  bool ok = false;
  std::optional<FailureReason> reason;  // a failure's reason, when the backend gave one
  std::uint8_t scsiStatus = 0;
  bool ataFailed = false;         // ATA: the returned status shows an error or a fault
  std::uint32_t transferred = 0;  // read back from the block
  bool bufferChanged = false;
  std::vector<std::uint8_t> buffer;  // the data buffer afterwards (data-in only)
};

// One NVMe admin command and what came back.
struct CapturedNvmeCommand {
  char drive = '?';
  std::uint8_t opcode = 0;
  std::uint32_t nsid = 0;  // as asked (the handle's namespace: 0)
  std::uint32_t cdw10 = 0;
  bool ok = false;
  std::optional<FailureReason> reason;
  std::uint16_t status = 0;
  std::vector<std::uint8_t> data;  // on success with status 0
  bool adapterProperty = false;    // Windows: answered through the adapter's property
};

// The values of one registry key that were read, by folded value name.
struct CapturedRegistryValue {
  std::string name;  // as first asked
  std::string text;
};
struct CapturedRegistryKey {
  std::string name;  // as first asked
  std::map<std::string, CapturedRegistryValue> values;
};

struct CapturedSystem {
  std::optional<std::optional<std::tm>> clock;  // asked: the time or a failed conversion
  bool extendedAsked = false, plainAsked = false, actualAsked = false;
  std::optional<OsVersion> extended, plain, actual;
  std::optional<std::string> nativeName;
  // Registry answers by folded key (see CapturedRegistryKey).
  std::map<std::string, CapturedRegistryKey> registry;
};

struct CapturedMachine {
  std::map<char, CapturedDrive> drives;  // by letter; listed drives only are written
  std::vector<char> listed;              // letters of the drive listings, in order
  std::map<std::uint32_t, CapturedPhysicalDrive> physicalDrives;
  std::vector<CapturedInterface> interfaces;          // in listing order
  std::map<std::string, CapturedInstance> instances;  // by folded instance ID
  std::map<std::string, std::string> parents;         // folded instance ID -> parent
  std::map<std::uint32_t, CapturedHostController> hostControllers;
  std::map<std::string, CapturedHub> hubs;  // by folded hub name
  std::vector<CapturedCommand> commands;
  std::vector<CapturedNvmeCommand> nvmeCommands;
  std::map<char, PcieLink> links;                   // controller links, by letter
  std::map<std::uint16_t, std::string> pciVendors;  // names that were found
  std::optional<std::string> driveDatabase;         // the text, when it was read
  CapturedSystem system;
};

}  // namespace zentrova::platform::capture
