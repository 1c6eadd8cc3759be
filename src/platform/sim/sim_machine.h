#pragma once
// The simulated machine: a backend that answers every platform call from a
// machine file (format zentrova-machine/1, see docs/machine-format.md) and
// records every pass-through request it receives.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/block_device.h"
#include "platform/direction.h"
#include "platform/platform.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/responder.h"
#include "platform/sim/simulated_medium.h"

namespace zentrova::platform::sim {

// A machine file that cannot be used. The message names the file, the JSON
// path of the offending value and what is wrong with it, for example
//   machine.json: $.devices.flash1.scsi[0].cdb: 5 bytes is not a valid CDB length
class MachineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One pass-through request as the machine received it.
struct CommandRecord {
  enum class Kind { kScsi, kAta };
  char drive = '?';  // the drive letter of the handle it was sent on
  Kind kind = Kind::kScsi;
  std::vector<std::uint8_t> cdb;           // SCSI: the first CdbLength bytes
  std::vector<std::uint8_t> taskFile;      // ATA: the seven task-file bytes
  Direction direction = Direction::kNone;  // an unknown one reads as none
  std::uint32_t transfer = 0;              // transfer length when sent
  std::uint32_t timeout = 0;               // seconds
  bool ok = false;
  std::optional<FailureReason> reason;       // a failure's reason, when known
  std::uint32_t transferred = 0;             // SCSI: read back after the request
  std::optional<std::string> payloadSha256;  // data-out: lower-case hex
  // How long the request took: the machine's virtual time, or the time a
  // real device took when a recorder measured it.
  std::uint32_t elapsedMs = 0;
};

// One NVMe admin command as the machine received it.
struct NvmeCommandRecord {
  char drive = '?';
  std::uint8_t opcode = 0;
  std::uint32_t nsid = 0;  // as sent (the handle's namespace filled in)
  std::uint32_t cdw10 = 0;
  std::uint32_t transfer = 0;   // data-in bytes
  std::uint32_t timeoutMs = 0;  // as asked; 0 for the backend's default
  bool ok = false;
  std::optional<FailureReason> reason;
  std::uint16_t status = 0;     // the completion's status, on success
  std::uint32_t elapsedMs = 0;  // as in CommandRecord
};

// The namespace a drive handle of the machine stands for.
inline constexpr std::uint32_t kSimNamespace = 1;

class SimDisks;

class SimMachine final : public Platform {
 public:
  // Reads and validates a machine file; throws MachineError. A device's
  // "responder" must be one of `responders`.
  static std::unique_ptr<SimMachine> FromFile(const std::string& path,
                                              const ResponderRegistry& responders = {});
  // Same for a machine given as text; `name` stands for the file in messages.
  static std::unique_ptr<SimMachine> FromText(const std::string& text, const std::string& name,
                                              const ResponderRegistry& responders = {});
  // A machine already read (the codec checked it against the same
  // responders); `name` stands for the file in messages.
  static std::unique_ptr<SimMachine> FromModel(Machine machine, const std::string& name,
                                               const ResponderRegistry& responders = {});

  ~SimMachine() override;

  const std::vector<CommandRecord>& Commands() const;
  // The instance IDs that eject requests were sent to, in order.
  std::vector<std::string> EjectRequests() const;
  const std::vector<NvmeCommandRecord>& NvmeCommands() const;
  const std::vector<Event>& Events() const;

  // Event effects on the machine (the app plays the events and delivers
  // the notifications): replace top-level sections, add a drive in letter
  // order, take a drive away; sections and drives as read, or as JSON
  // text. Throw MachineError on invalid content, and when a drive names a
  // device the machine does not have.
  void ApplySet(const SectionsPatch& patch);
  void ApplySet(const std::string& sectionsJson);
  void AddDrive(const Drive& drive);
  void AddDrive(const std::string& driveJson);
  void RemoveDrive(char letter);

  // The machine's disks for block reads and writes (physical drives with a
  // `medium`), and the medium of one once it was opened (nullptr before).
  BlockDevices& Disks();
  std::shared_ptr<SimulatedMedium> Medium(std::uint32_t physicalDrive);

  // Platform.
  std::vector<std::string> LogicalDriveStrings() override;
  Handle Open(const std::string& path, Access access) override;
  void Close(Handle handle) override;
  std::optional<std::vector<std::uint8_t>> StorageDescriptor(Handle) override;
  std::optional<DeviceNumber> GetDeviceNumber(Handle) override;
  std::optional<std::uint32_t> DeviceCharacteristics(Handle) override;
  std::optional<DiskGeometry> DriveGeometry(Handle) override;
  std::optional<PartitionInformation> PartitionInfo(Handle) override;
  std::optional<std::uint64_t> DiskLengthBytes(Handle) override;
  PassThroughResult ScsiPassThrough(Handle, std::span<std::uint8_t> block,
                                    std::span<std::uint8_t> buffer) override;
  PassThroughResult AtaPassThrough(Handle, std::span<std::uint8_t> block,
                                   std::span<std::uint8_t> buffer) override;
  PassThroughResult NvmeAdmin(Handle, const NvmeAdminCommand& command, NvmeCompletion& completion,
                              std::span<std::uint8_t> data) override;
  std::optional<PcieLink> ControllerLink(Handle) override;
  std::optional<std::string> FileSystemName(const std::string& root) override;
  std::optional<std::uint64_t> VolumeTotalBytes(const std::string& root) override;
  std::uint32_t GetDriveType(const std::string& root) override;
  std::optional<std::string> DosDeviceName(const std::string& name) override;

  std::vector<std::string> PresentInterfaces(InterfaceClass) override;
  std::optional<std::string> InterfaceInstanceId(const std::string& path) override;
  std::optional<std::string> Property(const std::string& instanceId, DeviceProperty) override;
  std::optional<std::uint32_t> RemovalPolicy(const std::string& instanceId) override;
  std::optional<std::string> Parent(const std::string& instanceId) override;
  EjectOutcome RequestEject(const std::string& instanceId) override;

  std::optional<std::string> HcdDriverKeyName(Handle) override;
  std::optional<std::string> RootHubName(Handle) override;
  std::optional<std::uint8_t> HubPortCount(Handle) override;
  std::optional<UsbNodeConnection> NodeConnection(Handle, std::uint32_t port) override;
  std::optional<std::string> NodeConnectionName(Handle, std::uint32_t port) override;
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle, std::uint32_t port,
                                                              std::uint16_t wValue,
                                                              std::uint16_t wIndex,
                                                              std::uint16_t wLength) override;

  std::optional<OsVersion> VersionExtended() override;
  std::optional<OsVersion> VersionPlain() override;
  std::optional<OsVersion> VersionActual() override;
  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override;
  std::optional<std::string> NativeOsName() override;
  std::optional<std::string> PciVendorName(std::uint16_t vendorId) override;
  std::optional<std::string> DriveDatabaseText() override;
  std::optional<std::tm> LocalTime() override;

 private:
  friend class SimDisks;
  struct Impl;
  explicit SimMachine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zentrova::platform::sim
