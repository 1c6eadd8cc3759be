// The seam over the real Windows. Every method is the call of its name;
// the work here is only the conversion of handles, GUIDs and buffers.

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The Windows headers after windows.h.
#include <cfgmgr32.h>
#include <devpropdef.h>
#include <setupapi.h>
#include <wininet.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/windows/real_win32_api.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {

namespace {

// Handles cross the seam as integers through std::uintptr_t, so converting back gives the same
// pointer bits.
HANDLE ToHandle(WinHandle h) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(h)); }
WinHandle FromHandle(HANDLE h) {
  return static_cast<WinHandle>(reinterpret_cast<std::uintptr_t>(h));
}

// The predefined key's number is sign-extended in a 64-bit HKEY.
HKEY ToKey(RegKey key) {
  // Any other key is one this seam handed out from RegOpenKeyExA through FromHandle, so it
  // converts back bit for bit.
  return key == kHkeyLocalMachine ? HKEY_LOCAL_MACHINE : reinterpret_cast<HKEY>(ToHandle(key));
}

// HINTERNET is a pointer type like HANDLE, so the same integer conversion applies.
HINTERNET ToInternet(InternetHandle h) { return ToHandle(h); }

// Field-by-field copy; FromGuid is its exact inverse, so a GUID survives the round trip.
GUID ToGuid(const Guid& g) {
  GUID guid{};
  guid.Data1 = g.data1;
  guid.Data2 = g.data2;
  guid.Data3 = g.data3;
  std::copy(g.data4.begin(), g.data4.end(), guid.Data4);
  return guid;
}

Guid FromGuid(const GUID& guid) {
  Guid g;
  g.data1 = guid.Data1;
  g.data2 = guid.Data2;
  g.data3 = guid.Data3;
  std::copy(std::begin(guid.Data4), std::end(guid.Data4), g.data4.begin());
  return g;
}

// cbSize is set because SetupDi calls check it. Reserved carries back the value
// SetupDiEnumDeviceInterfaces returned, which ties the data to its enumeration.
SP_DEVICE_INTERFACE_DATA ToInterfaceData(const DeviceInterfaceData& data) {
  SP_DEVICE_INTERFACE_DATA d{};
  d.cbSize = sizeof d;
  d.InterfaceClassGuid = ToGuid(data.interfaceClassGuid);
  d.Flags = data.flags;
  d.Reserved = static_cast<ULONG_PTR>(data.reserved);
  return d;
}

// Rebuilds the structure that SetupDiGetDeviceInterfaceDetailA filled, including its Reserved
// value, so SetupDi accepts it again.
SP_DEVINFO_DATA ToDevInfo(const DevInfoData& info) {
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  d.ClassGuid = ToGuid(info.classGuid);
  d.DevInst = info.devInst;
  d.Reserved = static_cast<ULONG_PTR>(info.reserved);
  return d;
}

// Clamps rather than truncates. A 5 GiB span reports 4294967295 bytes, so the API sees a shorter
// buffer than it is, never a small wrapped size.
DWORD SizeOf(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, MAXDWORD)); }

// The position of a synchronous ReadFile or WriteFile.
OVERLAPPED At(std::uint64_t offset) {
  // The 64-bit offset splits into two DWORDs: 0x100000200 gives Offset 0x200 and OffsetHigh 1.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Cancels the synchronous I/O of the thread that made it when that I/O
// outlasts its time: the request then fails with ERROR_OPERATION_ABORTED.
// Made right before the request and ended right after it, so no other
// request of the thread can be cancelled.
class IoWatchdog {
 public:
  // GetCurrentThread returns a pseudo-handle that would mean the watcher itself, so a real handle
  // is duplicated, with THREAD_TERMINATE as CancelSynchronousIo requires. thread_ is set before
  // the watcher starts, so Watch sees it. If duplication fails, no watcher runs and the request
  // has no time limit.
  explicit IoWatchdog(std::uint32_t timeoutMs) {
    HANDLE self = nullptr;
    if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self,
                          THREAD_TERMINATE, FALSE, 0)) {
      thread_ = self;
      watcher_ = std::thread([this, timeoutMs] { Watch(timeoutMs); });
    }
  }
  // done_ is set under the mutex and the watcher is woken, so it returns at once. The join comes
  // before CloseHandle, so the watcher never cancels through a closed handle.
  ~IoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    if (watcher_.joinable()) watcher_.join();
    if (thread_) ::CloseHandle(thread_);
  }
  IoWatchdog(const IoWatchdog&) = delete;
  IoWatchdog& operator=(const IoWatchdog&) = delete;

 private:
  // wait_for with a predicate returns false only when the time ran out with done_ still false;
  // only then is the I/O cancelled. The mutex stays held while cancelling, so the destructor waits
  // for it. A timeout of 0 cancels immediately unless done_ is already set.
  void Watch(std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; })) {
      ::CancelSynchronousIo(thread_);
    }
  }

  // The duplicated handle of the thread making the request, or null when duplication failed.
  HANDLE thread_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_; set only by the destructor.
  bool done_ = false;
  std::thread watcher_;
};

// The property key's GUID and property id, converted for the configuration manager.
DEVPROPKEY ToPropKey(const DevPropKey& key) {
  DEVPROPKEY k{};
  k.fmtid = ToGuid(key.fmtid);
  k.pid = key.pid;
  return k;
}

using RtlGetVersionFunction = LONG(NTAPI*)(RTL_OSVERSIONINFOEXW*);
using NtQueryVolumeInformationFileFunction = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, PVOID, ULONG,
                                                          ULONG);

// Each override forwards to the function of its name. Strings pass as c_str, span sizes go through
// SizeOf, and every output pointer may be null.
class RealWin32Api final : public Win32Api {
 public:
  std::uint32_t GetLastError() override { return ::GetLastError(); }

  // Returns the API's count: the characters written, or the size needed when the buffer is too
  // small.
  std::uint32_t GetLogicalDriveStringsA(std::span<char> buffer) override {
    return ::GetLogicalDriveStringsA(SizeOf(buffer.size()), buffer.data());
  }
  std::uint32_t GetDriveTypeA(const std::string& root) override {
    return ::GetDriveTypeA(root.c_str());
  }
  std::uint32_t QueryDosDeviceA(const std::string& name, std::span<char> target) override {
    return ::QueryDosDeviceA(name.c_str(), target.data(), SizeOf(target.size()));
  }
  // Serial number, maximum component length and file system flags are not requested.
  bool GetVolumeInformationA(const std::string& root, std::span<char> volumeName,
                             std::span<char> fileSystemName) override {
    return ::GetVolumeInformationA(root.c_str(), volumeName.data(), SizeOf(volumeName.size()),
                                   nullptr, nullptr, nullptr, fileSystemName.data(),
                                   SizeOf(fileSystemName.size())) != FALSE;
  }
  // The outputs are written only on success; any of them may be null.
  bool GetDiskFreeSpaceExA(const std::string& root, std::uint64_t* freeToCaller,
                           std::uint64_t* totalBytes, std::uint64_t* totalFree) override {
    ULARGE_INTEGER a{}, b{}, c{};
    if (!::GetDiskFreeSpaceExA(root.c_str(), &a, &b, &c)) return false;
    if (freeToCaller) *freeToCaller = a.QuadPart;
    if (totalBytes) *totalBytes = b.QuadPart;
    if (totalFree) *totalFree = c.QuadPart;
    return true;
  }

  // No security attributes and no template file. A failed open returns INVALID_HANDLE_VALUE
  // converted through FromHandle.
  WinHandle CreateFileA(const std::string& path, std::uint32_t desiredAccess,
                        std::uint32_t shareMode, std::uint32_t creationDisposition,
                        std::uint32_t flags) override {
    return FromHandle(::CreateFileA(path.c_str(), desiredAccess, shareMode, nullptr,
                                    creationDisposition, flags, nullptr));
  }
  bool CloseHandle(WinHandle handle) override { return ::CloseHandle(ToHandle(handle)) != FALSE; }
  // Empty spans pass as null pointers. The input is const_cast because the API takes a non-const
  // pointer. Without an OVERLAPPED the call is synchronous.
  bool DeviceIoControl(WinHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                       std::span<std::uint8_t> out, std::uint32_t* bytesReturned) override {
    DWORD returned = 0;
    const BOOL ok = ::DeviceIoControl(ToHandle(handle), code,
                                      in.empty() ? nullptr : const_cast<std::uint8_t*>(in.data()),
                                      SizeOf(in.size()), out.empty() ? nullptr : out.data(),
                                      SizeOf(out.size()), &returned, nullptr);
    if (bytesReturned) *bytesReturned = returned;
    return ok != FALSE;
  }
  // The last error is captured inside the watchdog's scope because its destructor's join and
  // CloseHandle may overwrite it. It is restored afterwards, so a timeout still reports
  // ERROR_OPERATION_ABORTED to the caller.
  bool DeviceIoControlWithin(WinHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                             std::span<std::uint8_t> out, std::uint32_t* bytesReturned,
                             std::uint32_t timeoutMs) override {
    bool ok = false;
    DWORD error = ERROR_SUCCESS;
    {
      const IoWatchdog watchdog(timeoutMs);
      ok = DeviceIoControl(handle, code, in, out, bytesReturned);
      error = ::GetLastError();
    }
    ::SetLastError(error);
    return ok;
  }
  // Reads at the handle's current file position.
  bool ReadFile(WinHandle handle, std::span<std::uint8_t> buffer,
                std::uint32_t* bytesRead) override {
    DWORD read = 0;
    const BOOL ok =
        ::ReadFile(ToHandle(handle), buffer.data(), SizeOf(buffer.size()), &read, nullptr);
    if (bytesRead) *bytesRead = read;
    return ok != FALSE;
  }
  // The OVERLAPPED carries only the position, so these calls do not rely on the handle's file
  // pointer.
  bool ReadFileAt(WinHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                  std::uint32_t* bytesRead) override {
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    const BOOL ok = ::ReadFile(ToHandle(handle), buffer.data(), SizeOf(buffer.size()), &read, &at);
    if (bytesRead) *bytesRead = read;
    return ok != FALSE;
  }
  bool WriteFileAt(WinHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                   std::uint32_t* bytesWritten) override {
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(ToHandle(handle), bytes.data(), SizeOf(bytes.size()), &written, &at);
    if (bytesWritten) *bytesWritten = written;
    return ok != FALSE;
  }
  // A null module names the executable of the current process.
  std::uint32_t GetModuleFileNameA(std::span<char> path) override {
    return ::GetModuleFileNameA(nullptr, path.data(), SizeOf(path.size()));
  }
  // Looked up at the time of the call: a missing function fails the query.
  std::int32_t NtQueryVolumeInformationFile(WinHandle handle, std::span<std::uint8_t> info,
                                            std::uint32_t informationClass) override {
    // GetModuleHandleA takes no reference, so there is nothing to free. The status block is local
    // and discarded, and the NTSTATUS is returned as is.
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    if (!ntdll) return kStatusProcedureNotFound;
    const FARPROC found = ::GetProcAddress(ntdll, "NtQueryVolumeInformationFile");
    if (!found) return kStatusProcedureNotFound;
    // The cast goes through void (*)() first, a generic function pointer type that compilers
    // accept without a function-type mismatch warning.
    const auto query =
        reinterpret_cast<NtQueryVolumeInformationFileFunction>(reinterpret_cast<void (*)()>(found));
    IO_STATUS_BLOCK status{};
    return query(ToHandle(handle), &status, info.data(), SizeOf(info.size()), informationClass);
  }

  // No enumerator and no parent window. A failure returns INVALID_HANDLE_VALUE converted like a
  // file handle.
  DevInfoSet SetupDiGetClassDevsA(const Guid& classGuid, std::uint32_t flags) override {
    const GUID guid = ToGuid(classGuid);
    return FromHandle(::SetupDiGetClassDevsA(&guid, nullptr, nullptr, flags));
  }
  // cbSize is set before the call. `data` is written only on success, so on failure it stays as it
  // was.
  bool SetupDiEnumDeviceInterfaces(DevInfoSet set, const Guid& interfaceClass, std::uint32_t index,
                                   DeviceInterfaceData& data) override {
    const GUID guid = ToGuid(interfaceClass);
    SP_DEVICE_INTERFACE_DATA d{};
    d.cbSize = sizeof d;
    if (!::SetupDiEnumDeviceInterfaces(ToHandle(set), nullptr, &guid, index, &d)) return false;
    data.interfaceClassGuid = FromGuid(d.InterfaceClassGuid);
    data.flags = d.Flags;
    data.reserved = d.Reserved;
    return true;
  }
  // cbSize is the fixed structure's size, as the API requires, while the size passed is the whole
  // room minus the rounding slack. requiredSize is written even on failure, so the caller can grow
  // the path buffer after ERROR_INSUFFICIENT_BUFFER.
  bool SetupDiGetDeviceInterfaceDetailA(DevInfoSet set, const DeviceInterfaceData& data,
                                        std::span<char> devicePath, std::uint32_t* requiredSize,
                                        DevInfoData* deviceInfo) override {
    SP_DEVICE_INTERFACE_DATA d = ToInterfaceData(data);
    constexpr std::size_t kPathAt = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    // Aligned room for the detail structure and the path.
    std::vector<ULONG_PTR> room((kPathAt + devicePath.size()) / sizeof(ULONG_PTR) + 1, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(room.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    DWORD required = 0;
    const BOOL ok = ::SetupDiGetDeviceInterfaceDetailA(
        ToHandle(set), &d, detail, SizeOf(kPathAt + devicePath.size()), &required, &info);
    if (requiredSize) *requiredSize = required;
    if (!ok) return false;
    // The path must leave room for its terminator. With a 10-char span, a 9-char path is copied
    // and terminated at index 9, while a 10-char path fails.
    const std::size_t n = ::strnlen(detail->DevicePath, devicePath.size());
    if (n >= devicePath.size()) {
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    std::copy_n(detail->DevicePath, n, devicePath.begin());
    devicePath[n] = '\0';
    if (deviceInfo) {
      deviceInfo->classGuid = FromGuid(info.ClassGuid);
      deviceInfo->devInst = info.DevInst;
      deviceInfo->reserved = info.Reserved;
    }
    return true;
  }
  bool SetupDiGetDeviceInstanceIdA(DevInfoSet set, const DevInfoData& deviceInfo,
                                   std::span<char> instanceId,
                                   std::uint32_t* requiredSize) override {
    // The structure is rebuilt from the caller's data, including Reserved, so it names the same
    // device in the set.
    SP_DEVINFO_DATA info = ToDevInfo(deviceInfo);
    DWORD required = 0;
    const BOOL ok = ::SetupDiGetDeviceInstanceIdA(ToHandle(set), &info, instanceId.data(),
                                                  SizeOf(instanceId.size()), &required);
    if (requiredSize) *requiredSize = required;
    return ok != FALSE;
  }
  bool SetupDiDestroyDeviceInfoList(DevInfoSet set) override {
    return ::SetupDiDestroyDeviceInfoList(ToHandle(set)) != FALSE;
  }

  // The instance id is copied into a mutable, terminated buffer because the API takes a non-const
  // pointer. `devInst` is written even on failure, and then it holds 0.
  std::uint32_t CM_Locate_DevNodeA(DevInst* devInst, const std::string& instanceId,
                                   std::uint32_t flags) override {
    DEVINST found = 0;
    std::vector<char> id(instanceId.begin(), instanceId.end());
    id.push_back('\0');
    const CONFIGRET result = ::CM_Locate_DevNodeA(&found, id.data(), flags);
    if (devInst) *devInst = found;
    return result;
  }
  // `parent` is written even on failure, and then it holds 0.
  std::uint32_t CM_Get_Parent(DevInst* parent, DevInst child, std::uint32_t flags) override {
    DEVINST found = 0;
    const CONFIGRET result = ::CM_Get_Parent(&found, child, flags);
    if (parent) *parent = found;
    return result;
  }
  std::uint32_t CM_Get_Device_IDA(DevInst devInst, std::span<char> id,
                                  std::uint32_t flags) override {
    return ::CM_Get_Device_IDA(devInst, id.data(), static_cast<ULONG>(SizeOf(id.size())), flags);
  }
  std::uint32_t CM_Get_DevNode_Registry_PropertyA(DevInst devInst, std::uint32_t property,
                                                  std::uint32_t* valueType,
                                                  std::span<std::uint8_t> buffer,
                                                  std::uint32_t* length,
                                                  std::uint32_t flags) override {
    ULONG type = 0;
    // The length is in/out: what the caller offers, clamped to the span, goes in, and what the API
    // reports comes out. Without `length`, zero room is offered.
    ULONG size = length ? std::min<ULONG>(*length, SizeOf(buffer.size())) : 0;
    const CONFIGRET result =
        ::CM_Get_DevNode_Registry_PropertyA(devInst, property, &type, buffer.data(), &size, flags);
    if (valueType) *valueType = type;
    if (length) *length = size;
    return result;
  }
  std::uint32_t CM_Get_DevNode_PropertyW(DevInst devInst, const DevPropKey& key,
                                         std::uint32_t* propertyType,
                                         std::span<std::uint8_t> buffer, std::uint32_t* size,
                                         std::uint32_t flags) override {
    const DEVPROPKEY k = ToPropKey(key);
    DEVPROPTYPE type = 0;
    // Same in/out sizing as the registry property above.
    ULONG bytes = size ? std::min<ULONG>(*size, SizeOf(buffer.size())) : 0;
    const CONFIGRET result =
        ::CM_Get_DevNode_PropertyW(devInst, &k, &type, buffer.data(), &bytes, flags);
    if (propertyType) *propertyType = type;
    if (size) *size = bytes;
    return result;
  }
  std::uint32_t CM_Request_Device_EjectW(DevInst devInst, std::uint32_t* vetoType,
                                         std::span<char16_t> vetoName,
                                         std::uint32_t flags) override {
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    // char16_t and wchar_t are both 16 bits on Windows, so the veto name buffer is reinterpreted.
    // The veto type stays PNP_VetoTypeUnknown if the API leaves it unset.
    const CONFIGRET result =
        ::CM_Request_Device_EjectW(devInst, &veto, reinterpret_cast<LPWSTR>(vetoName.data()),
                                   static_cast<ULONG>(SizeOf(vetoName.size())), flags);
    if (vetoType) *vetoType = static_cast<std::uint32_t>(veto);
    return result;
  }

  std::int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, std::uint32_t options,
                             std::uint32_t access, RegKey* result) override {
    HKEY opened = nullptr;
    // `result` receives the opened key as a RegKey, which ToKey later converts back.
    const LSTATUS status = ::RegOpenKeyExA(ToKey(root), subKey.c_str(), options, access, &opened);
    if (result) *result = FromHandle(opened);
    return status;
  }
  std::int32_t RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* valueType,
                                std::span<std::uint8_t> data, std::uint32_t* size) override {
    DWORD type = 0;
    // Same in/out sizing: the offered size is clamped to the span, and the size the API reports
    // comes out.
    DWORD bytes = size ? std::min<DWORD>(*size, SizeOf(data.size())) : 0;
    const LSTATUS status =
        ::RegQueryValueExA(ToKey(key), valueName.c_str(), nullptr, &type, data.data(), &bytes);
    if (valueType) *valueType = type;
    if (size) *size = bytes;
    return status;
  }
  // ToKey maps kHkeyLocalMachine to the real predefined key.
  std::int32_t RegCloseKey(RegKey key) override { return ::RegCloseKey(ToKey(key)); }

  bool GetVersionExA(std::span<std::uint8_t> info) override {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The bytes must be laid out as OSVERSIONINFOA with the size field already set, as the API
    // requires; only the deprecation warning is silenced.
    return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info.data())) != FALSE;
#pragma GCC diagnostic pop
  }

  std::int32_t RtlGetVersion(std::span<std::uint8_t> info) override {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    if (!ntdll) return kStatusProcedureNotFound;
    const FARPROC found = ::GetProcAddress(ntdll, "RtlGetVersion");
    if (!found) return kStatusProcedureNotFound;
    const auto get = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void (*)()>(found));
    // The caller's bytes must hold the version structure with its size field set. The NTSTATUS is
    // returned, or kStatusProcedureNotFound when the lookup fails.
    return get(reinterpret_cast<RTL_OSVERSIONINFOEXW*>(info.data()));
  }

  // With a null argument the time is only returned.
  std::int64_t Time64() override { return ::_time64(nullptr); }
  int LocalTime64(std::int64_t time, std::tm& local) override {
    const __time64_t t = time;
    // Returns the errno_t of _localtime64_s: 0 on success.
    return ::_localtime64_s(&local, &t);
  }

  InternetHandle InternetOpenA(const std::string& agent, std::uint32_t accessType,
                               std::uint32_t flags) override {
    // No proxy name and no bypass list.
    return FromHandle(::InternetOpenA(agent.c_str(), accessType, nullptr, nullptr, flags));
  }
  InternetHandle InternetConnectA(InternetHandle session, const std::string& host,
                                  std::uint16_t port) override {
    // HTTP service with no user name, password, flags or context.
    return FromHandle(::InternetConnectA(ToInternet(session), host.c_str(), port, nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, 0, 0));
  }
  InternetHandle HttpOpenRequestA(InternetHandle connection, const std::string& verb,
                                  const std::string& object, std::uint32_t flags) override {
    // Default HTTP version, no referrer, no accept types, context 0.
    return FromHandle(::HttpOpenRequestA(ToInternet(connection), verb.c_str(), object.c_str(),
                                         nullptr, nullptr, nullptr, flags, 0));
  }
  bool HttpSendRequestA(InternetHandle request) override {
    // Sends no extra headers and no body.
    return ::HttpSendRequestA(ToInternet(request), nullptr, 0, nullptr, 0) != FALSE;
  }
  bool InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                          std::uint32_t value) override {
    // The option value goes by address with its DWORD size.
    DWORD v = value;
    return ::InternetSetOptionA(ToInternet(handle), option, &v, sizeof v) != FALSE;
  }
  bool InternetReadFile(InternetHandle request, std::span<std::uint8_t> buffer,
                        std::uint32_t* bytesRead) override {
    DWORD read = 0;
    // Success with zero bytes read marks the end of the response data.
    const BOOL ok =
        ::InternetReadFile(ToInternet(request), buffer.data(), SizeOf(buffer.size()), &read);
    if (bytesRead) *bytesRead = read;
    return ok != FALSE;
  }
  bool InternetCloseHandle(InternetHandle handle) override {
    return ::InternetCloseHandle(ToInternet(handle)) != FALSE;
  }
};

}  // namespace

// The caller owns the returned object.
std::unique_ptr<Win32Api> MakeRealWin32Api() { return std::make_unique<RealWin32Api>(); }

}  // namespace zentrova::platform::windows

#endif  // _WIN32
