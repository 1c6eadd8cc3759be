#pragma once
// The Linux backend: answers the platform boundary from the running system
// (sysfs and the udev database read as files, SG_IO, libblkid, udisks2) or from a
// captured tree below a root prefix.

#include <memory>
#include <string>
#include <vector>

#include "platform/drive_choice.h"
#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

// The root prefix a test or a bug report gives in the environment.
inline constexpr const char* kSysrootVariable = "ZENTROVA_SYSROOT";

// One logical drive as the user knows it on this system.
struct DriveMapEntry {
  char letter = 0;
  std::string node;        // "/dev/sdb1"
  std::string mountPoint;  // empty when not mounted
  std::string disk;        // the node of the volume's disk: "/dev/sdb", "/dev/nvme0n1"
};

class LinuxPlatform final : public Platform {
 public:
  // `root`: empty for the running system, else the folder that holds a
  // captured tree (sys/, dev/, proc/, etc/, run/udev/data/).
  explicit LinuxPlatform(std::string root = {});
  // The root prefix from ZENTROVA_SYSROOT (empty when unset).
  static std::string RootFromEnvironment();
  ~LinuxPlatform() override;

  // Which letter is which device node and mount point, after a listing.
  std::vector<DriveMapEntry> DriveMap();
  // What a path a user names is on this system (device_paths.h), after a
  // listing.
  FoundPath FindPath(const std::string& path);
  // False when vendor commands cannot be sent (no CAP_SYS_RAWIO).
  bool CanSendVendorCommands() const;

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

  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override;
  std::optional<std::string> NativeOsName() override;
  std::optional<std::string> PciVendorName(std::uint16_t vendorId) override;
  std::optional<std::string> DriveDatabaseText() override;
  std::optional<std::tm> LocalTime() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zentrova::platform::linux_backend
