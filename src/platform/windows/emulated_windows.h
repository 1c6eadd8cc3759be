#pragma once
// An emulated Windows behind the seam: every Win32 call of win32_api.h
// answered from a machine (in practice the simulated machine of a machine
// file), so that the Windows backend runs over it on any operating system.
// Requests travel in their native byte layouts: the pass-through requests
// as 64-bit SCSI_PASS_THROUGH_DIRECT and ATA_PASS_THROUGH_DIRECT with the
// data buffer's address, the hub requests as their packed structures, the
// names as UTF-16.
//
// It keeps Windows' bookkeeping: handles, device information sets and
// registry keys are numbers of its own that must be closed, and
// OpenHandles() counts those still open. It can inject the faults a real
// machine has (emulated_faults.h); none of them may crash the backend or
// make it leak a handle.
//
// Given the machine's disks (the simulated machine's BlockDevices), a
// physical drive opened for reading and writing reads and writes its
// blocks there, as a whole disk does on Windows.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/block_device.h"
#include "platform/platform.h"
#include "platform/windows/emulated_faults.h"
#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

class EmulatedWindows final : public Win32Api {
 public:
  // `machine` must outlive this.
  explicit EmulatedWindows(Platform& machine, Faults faults = {});
  // With WinINet answered by `web` (which must outlive this); without
  // one, no URL opens. With `disks` (which must outlive this), the blocks
  // of the physical drives; without them, no block reads or writes.
  EmulatedWindows(Platform& machine, Faults faults, Web* web, BlockDevices* disks = nullptr);
  ~EmulatedWindows() override;

  // Handles, device information sets, registry keys and WinINet handles
  // not closed yet.
  std::size_t OpenHandles() const;

  std::uint32_t GetLastError() override;

  std::uint32_t GetLogicalDriveStringsA(std::span<char> buffer) override;
  std::uint32_t GetDriveTypeA(const std::string& root) override;
  std::uint32_t QueryDosDeviceA(const std::string& name, std::span<char> target) override;
  bool GetVolumeInformationA(const std::string& root, std::span<char> volumeName,
                             std::span<char> fileSystemName) override;
  bool GetDiskFreeSpaceExA(const std::string& root, std::uint64_t* freeToCaller,
                           std::uint64_t* totalBytes, std::uint64_t* totalFree) override;

  WinHandle CreateFileA(const std::string& path, std::uint32_t desiredAccess,
                        std::uint32_t shareMode, std::uint32_t creationDisposition,
                        std::uint32_t flags) override;
  bool CloseHandle(WinHandle handle) override;
  bool DeviceIoControl(WinHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                       std::span<std::uint8_t> out, std::uint32_t* bytesReturned) override;
  // The time-out reaches the machine with the NVMe command it bounds.
  bool DeviceIoControlWithin(WinHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                             std::span<std::uint8_t> out, std::uint32_t* bytesReturned,
                             std::uint32_t timeoutMs) override;
  // The files of the emulation besides the devices, beside the program
  // (kProgramPath): the pci.ids holding the machine's PCI vendor names
  // (none when the machine names no vendor) and the machine's drive
  // database, drivedb.h (none when the machine has none).
  bool ReadFile(WinHandle handle, std::span<std::uint8_t> buffer,
                std::uint32_t* bytesRead) override;
  // A physical drive opened for reading and writing: its blocks. Opened
  // with FILE_FLAG_NO_BUFFERING, an offset, size or buffer address that is
  // not a multiple of the block size fails with ERROR_INVALID_PARAMETER,
  // as Windows fails it.
  bool ReadFileAt(WinHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                  std::uint32_t* bytesRead) override;
  bool WriteFileAt(WinHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                   std::uint32_t* bytesWritten) override;
  std::uint32_t GetModuleFileNameA(std::span<char> path) override;
  std::int32_t NtQueryVolumeInformationFile(WinHandle handle, std::span<std::uint8_t> info,
                                            std::uint32_t informationClass) override;

  DevInfoSet SetupDiGetClassDevsA(const Guid& classGuid, std::uint32_t flags) override;
  bool SetupDiEnumDeviceInterfaces(DevInfoSet set, const Guid& interfaceClass, std::uint32_t index,
                                   DeviceInterfaceData& data) override;
  bool SetupDiGetDeviceInterfaceDetailA(DevInfoSet set, const DeviceInterfaceData& data,
                                        std::span<char> devicePath, std::uint32_t* requiredSize,
                                        DevInfoData* deviceInfo) override;
  bool SetupDiGetDeviceInstanceIdA(DevInfoSet set, const DevInfoData& deviceInfo,
                                   std::span<char> instanceId,
                                   std::uint32_t* requiredSize) override;
  bool SetupDiDestroyDeviceInfoList(DevInfoSet set) override;

  std::uint32_t CM_Locate_DevNodeA(DevInst* devInst, const std::string& instanceId,
                                   std::uint32_t flags) override;
  std::uint32_t CM_Get_Parent(DevInst* parent, DevInst child, std::uint32_t flags) override;
  std::uint32_t CM_Get_Device_IDA(DevInst devInst, std::span<char> id,
                                  std::uint32_t flags) override;
  std::uint32_t CM_Get_DevNode_Registry_PropertyA(DevInst devInst, std::uint32_t property,
                                                  std::uint32_t* valueType,
                                                  std::span<std::uint8_t> buffer,
                                                  std::uint32_t* length,
                                                  std::uint32_t flags) override;
  std::uint32_t CM_Request_Device_EjectW(DevInst devInst, std::uint32_t* vetoType,
                                         std::span<char16_t> vetoName,
                                         std::uint32_t flags) override;
  // The PCI Express link properties of a PCI function: the machine's link
  // of the drive whose disk's parent it is.
  std::uint32_t CM_Get_DevNode_PropertyW(DevInst devInst, const DevPropKey& key,
                                         std::uint32_t* propertyType,
                                         std::span<std::uint8_t> buffer, std::uint32_t* size,
                                         std::uint32_t flags) override;

  std::int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, std::uint32_t options,
                             std::uint32_t access, RegKey* result) override;
  std::int32_t RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* valueType,
                                std::span<std::uint8_t> data, std::uint32_t* size) override;
  std::int32_t RegCloseKey(RegKey key) override;

  bool GetVersionExA(std::span<std::uint8_t> info) override;
  std::int32_t RtlGetVersion(std::span<std::uint8_t> info) override;
  std::int64_t Time64() override;
  int LocalTime64(std::int64_t time, std::tm& local) override;

  // WinINet: a request sent is answered by the web; its answer is then
  // read. Options are kept per handle.
  InternetHandle InternetOpenA(const std::string& agent, std::uint32_t accessType,
                               std::uint32_t flags) override;
  InternetHandle InternetConnectA(InternetHandle session, const std::string& host,
                                  std::uint16_t port) override;
  InternetHandle HttpOpenRequestA(InternetHandle connection, const std::string& verb,
                                  const std::string& object, std::uint32_t flags) override;
  bool HttpSendRequestA(InternetHandle request) override;
  bool InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                          std::uint32_t value) override;
  bool InternetReadFile(InternetHandle request, std::span<std::uint8_t> buffer,
                        std::uint32_t* bytesRead) override;
  bool InternetCloseHandle(InternetHandle handle) override;

  // One open object of the emulation.
  struct Object {
    // kInternet is a WinINet session; kDataFile a file the emulation serves
    // itself (the pci.ids or drivedb.h beside the program).
    enum class Kind {
      kFile,
      kDevInfoSet,
      kRegKey,
      kInternet,
      kInternetConnection,
      kInternetRequest,
      kDataFile
    };
    Kind kind = Kind::kFile;
    Handle inner = kInvalidHandle;        // a file: the machine's handle
    std::uint32_t desiredAccess = 0;      // a file: the access it was opened with
    std::string path;                     // a file: as opened; a key: "HKLM\\..."; a
                                          // connection: http://HOST[:PORT]; a request: its URL
    bool hostController = false;          // a file on a host controller
    std::string hub;                      // a file on a hub: its folded name
    Guid guid;                            // a set: its interface class
    std::vector<std::string> interfaces;  // a set: the interface paths
    HttpTimeouts timeouts;                // an internet handle: as set on it
    bool sent = false;                    // a request: sent and answered
    std::string body;                     // a request: the answer; a data file: its
    std::size_t bodyRead = 0;             // bytes; how much of them was read
    std::shared_ptr<BlockDevice> disk;    // a physical drive opened to write: its blocks
    bool unbuffered = false;              // a file: opened with FILE_FLAG_NO_BUFFERING
  };

  // The time-outs set on the last request handle opened.
  std::optional<HttpTimeouts> LastRequestTimeouts() const;

  // The program's path GetModuleFileNameA gives, and the files beside it.
  static constexpr const char* kProgramPath = "C:\\Program Files\\Zentrova\\zentrova.exe";
  static constexpr const char* kPciIdsPath = "C:\\Program Files\\Zentrova\\pci.ids";
  static constexpr const char* kDriveDatabasePath = "C:\\Program Files\\Zentrova\\drivedb.h";

 private:
  bool Fail(std::uint32_t error);
  std::optional<std::uint32_t> Injected(const Object& object, std::uint32_t code);
  bool Control(WinHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
               std::span<std::uint8_t> out, std::uint32_t* bytesReturned, std::uint32_t timeoutMs);
  bool Dispatch(const Object& object, std::uint32_t code, std::span<const std::uint8_t> in,
                std::span<std::uint8_t> out, std::uint32_t* bytesReturned);
  bool ProtocolQuery(Handle inner, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                     std::uint32_t* bytesReturned, std::uint32_t timeoutMs);
  std::optional<PcieLink> LinkOfController(const std::string& controllerId);
  std::optional<PcieLink> DriveLink(const DeviceNumber& number);
  // The host controllers' interface paths, in the order of their numbers.
  std::vector<std::string> HostControllerInterfaces();
  // "\\.\HCD<n>" for the interface path of host controller n.
  static std::optional<std::string> HcdNameOfInterface(const std::string& path);
  static bool IsHcdName(const std::string& path);
  static bool IsPhysicalDrive(const std::string& path);
  static bool NeedsAdministrator(const std::string& path, std::uint32_t desiredAccess);
  // The blocks of a physical drive opened for reading and writing; null
  // for any other file, or when the machine has none to give.
  std::shared_ptr<BlockDevice> DiskToWrite(const std::string& path, std::uint32_t desiredAccess);
  // The file of a block read or write, checked as Windows checks it; the
  // error when it fails.
  std::variant<Object, std::uint32_t> BlockFile(WinHandle handle, std::uint64_t offset,
                                                const std::uint8_t* address, std::size_t size);
  // The geometry of a physical drive opened to write, when the machine has
  // none: its block size.
  static DiskGeometry GeometryOfDisk(const BlockDevice& disk);
  WinHandle OpenPciIds();
  WinHandle OpenDriveDatabase();
  bool Unknown(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  bool PassThrough(Handle inner, std::uint32_t code, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out, std::uint32_t* bytesReturned);
  // The extended geometry: the geometry (zeros when the machine has none)
  // and the disk's size; no partition or detection data.
  bool GeometryEx(Handle inner, std::span<std::uint8_t> out, std::uint32_t* bytesReturned);
  bool UsbRequest(const Object& object, std::uint32_t code, std::span<const std::uint8_t> in,
                  std::span<std::uint8_t> out, std::uint32_t* bytesReturned);
  WinHandle Add(Object object);
  std::optional<Object> Find(WinHandle handle, Object::Kind kind);
  DevInst DevNodeOf(const std::string& instanceId);
  std::optional<std::string> IdOf(DevInst devInst);

  Platform& machine_;
  Faults faults_;
  Web* web_ = nullptr;
  BlockDevices* disks_ = nullptr;
  std::optional<WinHandle> lastRequest_;
  std::optional<HttpTimeouts> lastRequestTimeouts_;
  mutable std::mutex mutex_;
  std::map<WinHandle, std::unique_ptr<Object>> objects_;
  WinHandle next_;
  std::vector<std::string> devNodes_;              // DEVINST n is devNodes_[n - 1]
  std::map<std::string, std::uint32_t> requests_;  // per hub (folded name): requests it took
  std::map<std::uint32_t, std::uint32_t> ioctls_;  // per control code: requests that went through
  std::map<std::thread::id, std::uint32_t> lastError_;
};

}  // namespace zentrova::platform::windows
