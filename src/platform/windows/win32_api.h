#pragma once
// The seam between the Windows backend and Windows: one method per Win32
// call the backend makes, with the call's own name, arguments and results
// in portable form (fixed-width integers, opaque handle values, spans for
// the caller's buffers). RealWin32Api forwards each to Windows;
// EmulatedWindows answers each from a machine, so that the backend runs,
// and is tested, on any operating system.
//
// Structures whose byte layout is the contract (DeviceIoControl buffers,
// OSVERSIONINFOEXA, registry values) travel as bytes; their layouts are in
// native_layouts.h. Small out-structures of SetupAPI are mirrored as
// structs. Texts are 8-bit texts of the system code page.

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace zentrova::platform::windows {

// HANDLE, HDEVINFO, HKEY and HINTERNET values, as the numbers they are.
using WinHandle = std::uint64_t;
inline constexpr WinHandle kInvalidWinHandle = ~WinHandle{0};  // INVALID_HANDLE_VALUE
using DevInfoSet = std::uint64_t;                              // invalid: kInvalidWinHandle
using RegKey = std::uint64_t;
using InternetHandle = std::uint64_t;  // 0: the call failed
using DevInst = std::uint32_t;         // DEVINST

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const Guid&) const = default;
};

// SP_DEVICE_INTERFACE_DATA.
struct DeviceInterfaceData {
  Guid interfaceClassGuid;
  std::uint32_t flags = 0;
  std::uint64_t reserved = 0;
};

// SP_DEVINFO_DATA.
struct DevInfoData {
  Guid classGuid;
  DevInst devInst = 0;
  std::uint64_t reserved = 0;
};

// DEVPROPKEY.
struct DevPropKey {
  Guid fmtid;
  std::uint32_t pid = 0;
  bool operator==(const DevPropKey&) const = default;
};

class Win32Api {
 public:
  virtual ~Win32Api() = default;

  // The error code of the calling thread's last failed call.
  virtual std::uint32_t GetLastError() = 0;

  // Volumes. GetLogicalDriveStringsA returns the characters written (the
  // drive strings, each ended by a zero) or, when `buffer` is too small,
  // the size it needs; 0 on failure. QueryDosDeviceA returns the characters
  // written, 0 on failure.
  virtual std::uint32_t GetLogicalDriveStringsA(std::span<char> buffer) = 0;
  virtual std::uint32_t GetDriveTypeA(const std::string& root) = 0;
  virtual std::uint32_t QueryDosDeviceA(const std::string& name, std::span<char> target) = 0;
  virtual bool GetVolumeInformationA(const std::string& root, std::span<char> volumeName,
                                     std::span<char> fileSystemName) = 0;
  virtual bool GetDiskFreeSpaceExA(const std::string& root, std::uint64_t* freeToCaller,
                                   std::uint64_t* totalBytes, std::uint64_t* totalFree) = 0;

  // Devices. `in` and `out` may be the same bytes, as the pass-through and
  // hub requests send them.
  virtual WinHandle CreateFileA(const std::string& path, std::uint32_t desiredAccess,
                                std::uint32_t shareMode, std::uint32_t creationDisposition,
                                std::uint32_t flags) = 0;
  virtual bool CloseHandle(WinHandle handle) = 0;
  virtual bool DeviceIoControl(WinHandle handle, std::uint32_t code,
                               std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                               std::uint32_t* bytesReturned) = 0;
  // DeviceIoControl for a request whose structures carry no time-out (the
  // protocol-specific storage query): still pending after `timeoutMs`, it
  // is cancelled (CancelSynchronousIo) and fails with
  // ERROR_OPERATION_ABORTED.
  virtual bool DeviceIoControlWithin(WinHandle handle, std::uint32_t code,
                                     std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                     std::uint32_t* bytesReturned, std::uint32_t timeoutMs) = 0;
  // ReadFile on a file opened with CreateFileA; 0 bytes read at its end.
  virtual bool ReadFile(WinHandle handle, std::span<std::uint8_t> buffer,
                        std::uint32_t* bytesRead) = 0;
  // ReadFile and WriteFile at a byte offset (an OVERLAPPED's Offset and
  // OffsetHigh, on a handle opened for synchronous I/O): a whole disk's
  // blocks. On a handle opened with FILE_FLAG_NO_BUFFERING the offset, the
  // size and the buffer's address are multiples of the sector size.
  virtual bool ReadFileAt(WinHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::uint32_t* bytesRead) = 0;
  virtual bool WriteFileAt(WinHandle handle, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes, std::uint32_t* bytesWritten) = 0;
  // GetModuleFileNameA of the program itself: the characters written, 0 on
  // failure, the buffer's size when the path was cut.
  virtual std::uint32_t GetModuleFileNameA(std::span<char> path) = 0;
  // ntdll's NtQueryVolumeInformationFile, looked up at the time of the
  // call; an NTSTATUS (a missing function is STATUS_PROCEDURE_NOT_FOUND).
  virtual std::int32_t NtQueryVolumeInformationFile(WinHandle handle, std::span<std::uint8_t> info,
                                                    std::uint32_t informationClass) = 0;

  // SetupAPI.
  virtual DevInfoSet SetupDiGetClassDevsA(const Guid& classGuid, std::uint32_t flags) = 0;
  virtual bool SetupDiEnumDeviceInterfaces(DevInfoSet set, const Guid& interfaceClass,
                                           std::uint32_t index, DeviceInterfaceData& data) = 0;
  // The device path into `devicePath` (zero-ended); `requiredSize` is the
  // size of the whole detail structure. Too small a buffer fails with
  // ERROR_INSUFFICIENT_BUFFER and sets `requiredSize`.
  virtual bool SetupDiGetDeviceInterfaceDetailA(DevInfoSet set, const DeviceInterfaceData& data,
                                                std::span<char> devicePath,
                                                std::uint32_t* requiredSize,
                                                DevInfoData* deviceInfo) = 0;
  virtual bool SetupDiGetDeviceInstanceIdA(DevInfoSet set, const DevInfoData& deviceInfo,
                                           std::span<char> instanceId,
                                           std::uint32_t* requiredSize) = 0;
  virtual bool SetupDiDestroyDeviceInfoList(DevInfoSet set) = 0;

  // The configuration manager: CONFIGRET results (0 is CR_SUCCESS).
  virtual std::uint32_t CM_Locate_DevNodeA(DevInst* devInst, const std::string& instanceId,
                                           std::uint32_t flags) = 0;
  virtual std::uint32_t CM_Get_Parent(DevInst* parent, DevInst child, std::uint32_t flags) = 0;
  virtual std::uint32_t CM_Get_Device_IDA(DevInst devInst, std::span<char> id,
                                          std::uint32_t flags) = 0;
  virtual std::uint32_t CM_Get_DevNode_Registry_PropertyA(DevInst devInst, std::uint32_t property,
                                                          std::uint32_t* valueType,
                                                          std::span<std::uint8_t> buffer,
                                                          std::uint32_t* length,
                                                          std::uint32_t flags) = 0;
  // A typed device property (DEVPKEY_*): its type and bytes.
  virtual std::uint32_t CM_Get_DevNode_PropertyW(DevInst devInst, const DevPropKey& key,
                                                 std::uint32_t* propertyType,
                                                 std::span<std::uint8_t> buffer,
                                                 std::uint32_t* size, std::uint32_t flags) = 0;
  virtual std::uint32_t CM_Request_Device_EjectW(DevInst devInst, std::uint32_t* vetoType,
                                                 std::span<char16_t> vetoName,
                                                 std::uint32_t flags) = 0;

  // The registry, read only: LSTATUS results (0 is ERROR_SUCCESS).
  virtual std::int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, std::uint32_t options,
                                     std::uint32_t access, RegKey* result) = 0;
  virtual std::int32_t RegQueryValueExA(RegKey key, const std::string& valueName,
                                        std::uint32_t* valueType, std::span<std::uint8_t> data,
                                        std::uint32_t* size) = 0;
  virtual std::int32_t RegCloseKey(RegKey key) = 0;

  // The version record: OSVERSIONINFOEXA or OSVERSIONINFOA bytes, whose
  // first field the caller sets to their size.
  virtual bool GetVersionExA(std::span<std::uint8_t> info) = 0;
  // ntdll's RtlGetVersion, looked up at the time of the call: the kernel's
  // own version, not capped by the manifest, as RTL_OSVERSIONINFOEXW bytes
  // whose first field the caller sets to their size; an NTSTATUS (a
  // missing function is STATUS_PROCEDURE_NOT_FOUND).
  virtual std::int32_t RtlGetVersion(std::span<std::uint8_t> info) = 0;

  // The C runtime's clock: _time64 and _localtime64_s (an errno value, 0
  // on success).
  virtual std::int64_t Time64() = 0;
  virtual int LocalTime64(std::int64_t time, std::tm& local) = 0;

  // WinINet.
  virtual InternetHandle InternetOpenA(const std::string& agent, std::uint32_t accessType,
                                       std::uint32_t flags) = 0;
  // A connection to an HTTP server (INTERNET_SERVICE_HTTP), no user name.
  virtual InternetHandle InternetConnectA(InternetHandle session, const std::string& host,
                                          std::uint16_t port) = 0;
  // A request of `verb` for `object` (path and query) on the connection,
  // with the HTTP version and accepted types WinINet picks.
  virtual InternetHandle HttpOpenRequestA(InternetHandle connection, const std::string& verb,
                                          const std::string& object, std::uint32_t flags) = 0;
  // Sends the request (no extra headers, no body) and waits for the
  // answer's head.
  virtual bool HttpSendRequestA(InternetHandle request) = 0;
  // An option of one 32-bit value (the time-outs).
  virtual bool InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                                  std::uint32_t value) = 0;
  virtual bool InternetReadFile(InternetHandle request, std::span<std::uint8_t> buffer,
                                std::uint32_t* bytesRead) = 0;
  virtual bool InternetCloseHandle(InternetHandle handle) = 0;
};

}  // namespace zentrova::platform::windows
