#pragma once
// The Windows backend: the platform boundary answered with the Win32 calls
// the system's rules name, each made through the seam (win32_api.h). Over
// RealWin32Api it inspects the machine it runs on; over EmulatedWindows it
// replays a machine file through the very same code.
//
// The boundary already speaks Windows' vocabulary, so most operations are
// one call: the work here is the byte layouts of the requests and answers,
// the 64-bit pass-through structures, the UTF-16 names of the USB requests,
// and closing every handle, set and key it opens.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

struct NvmeQuery;

// n of a host controller's name "\\.\HCD<n>"; nothing for another path.
std::optional<std::uint32_t> HostControllerNumber(const std::string& path);

class WindowsPlatform final : public Platform {
 public:
  // `api` must outlive this.
  explicit WindowsPlatform(Win32Api& api);
  // The backend owning its seam.
  explicit WindowsPlatform(std::unique_ptr<Win32Api> api);

  // Storage.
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

  // Device tree.
  std::vector<std::string> PresentInterfaces(InterfaceClass) override;
  std::optional<std::string> InterfaceInstanceId(const std::string& path) override;
  std::optional<std::string> Property(const std::string& instanceId, DeviceProperty) override;
  std::optional<std::uint32_t> RemovalPolicy(const std::string& instanceId) override;
  std::optional<std::string> Parent(const std::string& instanceId) override;
  EjectOutcome RequestEject(const std::string& instanceId) override;

  // USB.
  std::optional<std::string> HcdDriverKeyName(Handle) override;
  std::optional<std::string> RootHubName(Handle) override;
  std::optional<std::uint8_t> HubPortCount(Handle) override;
  std::optional<UsbNodeConnection> NodeConnection(Handle, std::uint32_t port) override;
  std::optional<std::string> NodeConnectionName(Handle, std::uint32_t port) override;
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle, std::uint32_t port,
                                                              std::uint16_t wValue,
                                                              std::uint16_t wIndex,
                                                              std::uint16_t wLength) override;

  // System information.
  std::optional<OsVersion> VersionExtended() override;
  std::optional<OsVersion> VersionPlain() override;
  std::optional<OsVersion> VersionActual() override;
  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override;
  std::optional<std::tm> LocalTime() override;
  std::optional<std::string> PciVendorName(std::uint16_t vendorId) override;
  std::optional<std::string> DriveDatabaseText() override;

 private:
  // One request whose answer is a fixed-size structure; nothing when it
  // fails or answers less than `size` bytes.
  std::optional<std::vector<std::uint8_t>> Query(Handle handle, std::uint32_t code,
                                                 std::span<const std::uint8_t> in,
                                                 std::size_t size);
  // A request sent in one buffer that is both input and output.
  bool InPlace(Handle handle, std::uint32_t code, std::span<std::uint8_t> buffer);
  std::optional<std::string> DeviceId(DevInst devInst);
  std::optional<std::vector<std::uint8_t>> DevNodeProperty(const std::string& instanceId,
                                                           std::uint32_t property);
  std::optional<OsVersion> Version(std::size_t size);
  Handle OpenPath(const std::string& path, Access access);
  // The partition of a volume through IOCTL_DISK_GET_PARTITION_INFO_EX, when
  // it is an MBR one.
  std::optional<PartitionInformation> MbrPartitionInfo(Handle h);
  // Host controller n ("\\.\HCD<n>" to the boundary): the n-th that the
  // interface class GUID_DEVINTERFACE_USB_HOST_CONTROLLER lists, or the
  // name itself when the class lists none.
  Handle OpenHostController(std::uint32_t n, const std::string& name, Access access);
  std::vector<std::string> HostControllerPaths();
  // One protocol-specific query of an NVMe command.
  PassThroughResult SendNvmeQuery(Handle h, const NvmeQuery& query, std::uint32_t timeoutMs,
                                  NvmeCompletion& completion, std::span<std::uint8_t> data);
  std::optional<std::string> DiskInstanceOf(const DeviceNumber& number);
  std::optional<std::uint32_t> LinkProperty(DevInst devInst, const DevPropKey& key);
  // The whole text of a file shipped beside the program; nothing when
  // there is none, or it is longer than `cap` bytes.
  std::optional<std::string> ReadShippedFile(std::string_view name, std::size_t cap);

  std::unique_ptr<Win32Api> owned_;
  Win32Api& api_;
  // The vendors of the pci.ids shipped beside the program, read at the
  // first lookup.
  std::mutex pciMutex_;
  std::optional<std::map<std::uint16_t, std::string>> pciVendors_;
};

}  // namespace zentrova::platform::windows
