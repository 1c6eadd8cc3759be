#pragma once
// The platform boundary: everything the system asks of an operating system,
// in the vocabulary of the system's rules (drive strings, handles, storage
// descriptors, pass-through request blocks, device instances, the USB hub
// requests, the version record and the registry).
//
// A backend only translates; it never formats a text of the system. Every
// operation that a backend cannot answer has an honest default: the call
// fails (an empty optional, false, or kInvalidHandle).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/failure_reason.h"
#include "platform/nvme_admin.h"

namespace zentrova::platform {

// An open handle. Every kind of path (drives, physical drives, interface
// paths, host controllers, hubs) opens into the same set of numbers, as
// Windows handles do, so a handle never says what kind of path it came from.
using Handle = std::int64_t;
inline constexpr Handle kInvalidHandle = -1;

// How a path is opened.
enum class Access {
  kQuery,      // attribute access only (storage queries, association)
  kReadWrite,  // the volume handle: pass-through, geometry, partitions
  kNone,       // access 0: device numbers of interfaces, physical drives, eject
  kWrite,      // host controllers and hubs
};

// The answer of the device-number request.
struct DeviceNumber {
  std::uint32_t deviceType = 0;
  std::uint32_t deviceNumber = 0;
  std::uint32_t partitionNumber = 0;
};

struct DiskGeometry {
  std::int64_t cylinders = 0;
  std::uint32_t mediaType = 0;
  std::uint32_t tracksPerCylinder = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t bytesPerSector = 0;
};

struct PartitionInformation {
  std::int64_t startingOffset = 0;
  std::int64_t partitionLength = 0;
  std::uint32_t hiddenSectors = 0;
  std::uint32_t partitionNumber = 0;
  std::uint8_t partitionType = 0;
  std::uint8_t bootIndicator = 0;
  std::uint8_t recognizedPartition = 0;
  std::uint8_t rewritePartition = 0;
};

// Drive types of the drive-type query.
enum DriveType : std::uint32_t {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRamdisk = 6,
};

// The outcome of a pass-through request: success, or a failure with its
// reason when the backend can tell it.
struct PassThroughResult {
  bool ok = false;
  std::optional<FailureReason> reason;
  // How long the request took, from a backend that keeps its own clock
  // (the simulated machine's virtual time); the others leave it empty.
  std::optional<std::uint32_t> elapsedMs;

  static PassThroughResult Success() { return {true, std::nullopt, std::nullopt}; }
  static PassThroughResult Failure(std::optional<FailureReason> why = std::nullopt) {
    return {false, why, std::nullopt};
  }
  explicit operator bool() const { return ok; }
};

// The PCI Express link of a drive's controller.
struct PcieLink {
  std::uint32_t generation = 0;  // 1: 2.5 GT/s, 2: 5 GT/s, 3: 8 GT/s, 4: 16 GT/s, ...
  std::uint32_t width = 0;       // lanes
  bool operator==(const PcieLink&) const = default;
};

// Logical drives, handles and the requests sent on them.
class Storage {
 public:
  virtual ~Storage() = default;

  // The drive-string listing ("C:\", "E:\", ...) in the order the system
  // gives it.
  virtual std::vector<std::string> LogicalDriveStrings() = 0;

  // Opens a device path ("\\.\E:", "\\.\PHYSICALDRIVE1", an interface
  // path, "\\.\HCD0", "\\.\" + hub name).
  virtual Handle Open(const std::string& path, Access access) = 0;
  virtual void Close(Handle handle) = 0;

  // The storage device descriptor (STORAGE_DEVICE_DESCRIPTOR bytes, at most
  // 4096): bus type at offset 28, vendor/product/revision text offsets at
  // 12, 16, 20.
  virtual std::optional<std::vector<std::uint8_t>> StorageDescriptor(Handle) { return {}; }
  virtual std::optional<DeviceNumber> GetDeviceNumber(Handle) { return {}; }
  // The device characteristics of the volume (floppy flag 0x4).
  virtual std::optional<std::uint32_t> DeviceCharacteristics(Handle) { return {}; }
  virtual std::optional<DiskGeometry> DriveGeometry(Handle) { return {}; }
  virtual std::optional<PartitionInformation> PartitionInfo(Handle) { return {}; }
  // The whole disk's length in bytes, on a physical drive's handle
  // ("\\.\PHYSICALDRIVE1"): what the system counts the disk to hold.
  virtual std::optional<std::uint64_t> DiskLengthBytes(Handle) { return {}; }

  // The two pass-through requests. `block` is the request exactly as the
  // core filled it (80-byte SCSI block, 40-byte ATA block; layouts in
  // request_blocks.h); `buffer` is the data buffer that its DataBuffer field
  // stands for. On success the backend updates the block as the system
  // would (the transferred length, the status). On failure the block and
  // buffer are left as they were, and the result says why when the backend
  // knows. A block that cannot be sent (request_codec.h) fails.
  virtual PassThroughResult ScsiPassThrough(Handle, std::span<std::uint8_t> block,
                                            std::span<std::uint8_t> buffer) {
    (void)block, (void)buffer;
    return PassThroughResult::Failure();
  }
  virtual PassThroughResult AtaPassThrough(Handle, std::span<std::uint8_t> block,
                                           std::span<std::uint8_t> buffer) {
    (void)block, (void)buffer;
    return PassThroughResult::Failure();
  }

  // An NVMe admin command to the controller behind a drive handle (the
  // volume handle). Data-in: `data` receives at most its size. On success
  // `completion` holds what the controller answered (a non-zero status is
  // still a success of the request); on failure nothing was written.
  virtual PassThroughResult NvmeAdmin(Handle, const NvmeAdminCommand& command,
                                      NvmeCompletion& completion, std::span<std::uint8_t> data) {
    (void)command, (void)completion, (void)data;
    return PassThroughResult::Failure();
  }
  // The PCI Express link of the controller behind a drive handle, when the
  // drive sits on PCI Express.
  virtual std::optional<PcieLink> ControllerLink(Handle) { return {}; }

  // Volume queries by root path ("E:\") or DOS name ("E:").
  virtual std::optional<std::string> FileSystemName(const std::string&) { return {}; }
  virtual std::optional<std::uint64_t> VolumeTotalBytes(const std::string&) { return {}; }
  virtual std::uint32_t GetDriveType(const std::string&) { return kDriveNoRootDir; }
  virtual std::optional<std::string> DosDeviceName(const std::string&) { return {}; }
};

// Device interface classes the association and the eject search.
enum class InterfaceClass { kDisk, kCdrom, kFloppy };

// Registry properties of a device instance.
enum class DeviceProperty { kClass, kFriendlyName, kDeviceDesc };

// Outcome of one eject request on a device instance.
enum class EjectOutcome { kEjected, kVetoed, kFailed };

// Device instances: present interfaces, their instance IDs, properties and
// parents, and the eject request.
class DeviceTree {
 public:
  virtual ~DeviceTree() = default;
  // Device paths of the present interfaces of a class, in enumeration order.
  virtual std::vector<std::string> PresentInterfaces(InterfaceClass) { return {}; }
  // The device instance ID behind an interface path.
  virtual std::optional<std::string> InterfaceInstanceId(const std::string&) { return {}; }
  virtual std::optional<std::string> Property(const std::string& instanceId, DeviceProperty) {
    (void)instanceId;
    return {};
  }
  virtual std::optional<std::uint32_t> RemovalPolicy(const std::string&) { return {}; }
  virtual std::optional<std::string> Parent(const std::string&) { return {}; }
  virtual EjectOutcome RequestEject(const std::string&) { return EjectOutcome::kFailed; }
};

// The USB hub requests of the topology walk, on handles of host controllers
// ("\\.\HCD<n>") and hubs ("\\.\" + name).
struct UsbNodeConnection {
  std::uint32_t connectionStatus = 0;  // 1: device connected
  bool deviceIsHub = false;
  std::vector<std::uint8_t> deviceDescriptor;  // the 18-byte device descriptor
};

class UsbHost {
 public:
  virtual ~UsbHost() = default;
  virtual std::optional<std::string> HcdDriverKeyName(Handle) { return {}; }
  virtual std::optional<std::string> RootHubName(Handle) { return {}; }
  // bNumberOfPorts of the hub's node information.
  virtual std::optional<std::uint8_t> HubPortCount(Handle) { return {}; }
  virtual std::optional<UsbNodeConnection> NodeConnection(Handle, std::uint32_t) { return {}; }
  virtual std::optional<std::string> NodeConnectionName(Handle, std::uint32_t) { return {}; }
  // GET_DESCRIPTOR through the hub: the descriptor bytes the device
  // returned (at most wLength).
  virtual std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle, std::uint32_t port,
                                                                      std::uint16_t wValue,
                                                                      std::uint16_t wIndex,
                                                                      std::uint16_t wLength) {
    (void)port, (void)wValue, (void)wIndex, (void)wLength;
    return {};
  }
};

// The OS version record (extended or plain form).
struct OsVersion {
  std::uint32_t platformId = 0;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::string servicePack;
  std::uint8_t productType = 0;  // extended form only
  std::uint16_t suiteMask = 0;   // extended form only
};

// The largest drive database a backend reads (today's file is about a
// quarter of a megabyte).
inline constexpr std::size_t kDriveDatabaseMaxBytes = 4 * 1024 * 1024;

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual std::optional<OsVersion> VersionExtended() { return {}; }
  virtual std::optional<OsVersion> VersionPlain() { return {}; }
  // The version the kernel reports, in the extended form: unlike the two
  // records above it is not capped by the program's manifest, so it tells
  // Windows 8.1, 10 and 11 apart. Nothing when the system cannot tell.
  virtual std::optional<OsVersion> VersionActual() { return {}; }
  // A string value of a registry key ("HKLM\\..."), compared without case.
  virtual std::optional<std::string> RegistryString(const std::string& key,
                                                    const std::string& value) {
    (void)key, (void)value;
    return {};
  }
  // The name of the operating system, for a platform that has no Windows
  // version record to give (for example "Debian GNU/Linux 12 (bookworm)").
  virtual std::optional<std::string> NativeOsName() { return {}; }
  // The vendor's name for a PCI vendor ID, from the system's PCI ID
  // database.
  virtual std::optional<std::string> PciVendorName(std::uint16_t vendorId) {
    (void)vendorId;
    return {};
  }
  // The text of the system's drive database in the format of
  // smartmontools' drivedb.h (the USB entries name the disk bridges), at
  // most kDriveDatabaseMaxBytes; nothing when there is none or it is
  // larger.
  virtual std::optional<std::string> DriveDatabaseText() { return {}; }
  // The local time, or nothing when it cannot be converted.
  virtual std::optional<std::tm> LocalTime() = 0;
};

// One HTTP GET.
struct HttpTimeouts {
  int connectMs = 4000;
  int receiveMs = 4000;
  int sendMs = 4000;
};

struct HttpResult {
  bool ok = false;
  std::string body;   // on success
  std::string error;  // on failure: what went wrong, for diagnostics
};

class Web {
 public:
  virtual ~Web() = default;
  virtual HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
    (void)url, (void)timeouts;
    return {false, {}, "no network in this backend"};
  }
};

// The machine side of the boundary, as one object that a backend implements.
// The web client (Web) is a separate object: every backend shares the same
// HTTP client, and tests can give their own.
class Platform : public Storage, public DeviceTree, public UsbHost, public SystemInfo {
 public:
  ~Platform() override = default;
};

}  // namespace zentrova::platform
