// The Win32 calls the program makes, against the real system it runs on
// (Wine in scripts/test-windows): what the calls give must have the shape
// the backend expects. Disk pass-through is the exception: Wine answers it
// with ERROR_NOT_SUPPORTED (50), which is told, not failed; the
// pass-through paths are tested against the emulated Windows instead.

#include <windows.h>
// The device headers need the types of windows.h.
#include <gtest/gtest.h>
#include <ntddscsi.h>
#include <winioctl.h>

#include <array>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DriveRoots() {
  std::array<char, 512> buffer{};
  const DWORD length = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
  std::vector<std::string> roots;
  for (const char* p = buffer.data(); p < buffer.data() + length && *p;
       p += roots.back().size() + 1) {
    roots.emplace_back(p);
  }
  return roots;
}

TEST(SystemCalls, DrivesAreListedWithTypesAndVolumes) {
  const std::vector<std::string> roots = DriveRoots();
  ASSERT_FALSE(roots.empty());
  bool sawC = false;
  for (const std::string& root : roots) {
    ASSERT_EQ(root.size(), 3u) << root;
    EXPECT_EQ(root.substr(1), ":\\");
    const UINT type = GetDriveTypeA(root.c_str());
    EXPECT_LE(type, static_cast<UINT>(DRIVE_RAMDISK)) << root;
    if (root != "C:\\") continue;
    sawC = true;
    EXPECT_EQ(type, static_cast<UINT>(DRIVE_FIXED));
    std::array<char, MAX_PATH + 1> label{}, fileSystem{};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationA(root.c_str(), label.data(), static_cast<DWORD>(label.size()),
                                      &serial, &maxComponent, &flags, fileSystem.data(),
                                      static_cast<DWORD>(fileSystem.size())));
    EXPECT_GT(std::string(fileSystem.data()).size(), 0u);
    ULARGE_INTEGER freeToCaller{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &freeToCaller, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    std::array<char, 1024> target{};
    ASSERT_GT(QueryDosDeviceA("C:", target.data(), static_cast<DWORD>(target.size())), 0u);
    EXPECT_EQ(std::string(target.data()).rfind("\\", 0), 0u) << target.data();
  }
  EXPECT_TRUE(sawC);
}

TEST(SystemCalls, TheRegistryNamesTheWindowsVersion) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  std::array<char, 256> name{};
  DWORD size = static_cast<DWORD>(name.size());
  DWORD type = 0;
  const LONG read = RegQueryValueExA(key, "ProductName", nullptr, &type,
                                     reinterpret_cast<BYTE*>(name.data()), &size);
  RegCloseKey(key);
  ASSERT_EQ(read, ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_NE(std::string(name.data()).find("Windows"), std::string::npos) << name.data();
  std::cout << "[ note ] the registry's version name: " << name.data() << '\n';
  // A key that is not there is an error code, not a crash.
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zentrova\\No such key", 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

TEST(SystemCalls, DiskPassThroughIsAnsweredOrRefusedWithAnErrorCode) {
  HANDLE volume =
      CreateFileA("\\\\.\\C:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) {
    std::cout << "[ note ] \\\\.\\C: does not open (error " << GetLastError() << ")\n";
    return;
  }
  // TEST UNIT READY: six bytes of zeros, no data.
  SCSI_PASS_THROUGH_DIRECT request{};
  request.Length = sizeof request;
  request.CdbLength = 6;
  request.DataIn = SCSI_IOCTL_DATA_UNSPECIFIED;
  request.TimeOutValue = 5;
  DWORD returned = 0;
  const BOOL done = DeviceIoControl(volume, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request,
                                    sizeof request, &request, sizeof request, &returned, nullptr);
  const DWORD error = done ? 0 : GetLastError();
  CloseHandle(volume);
  if (!done && error == ERROR_NOT_SUPPORTED) {
    std::cout << "[ note ] SCSI pass-through refused with error 50 (not supported), as Wine does;"
                 " the pass-through paths are tested against the emulated Windows\n";
    return;
  }
  std::cout << "[ note ] SCSI pass-through: " << (done ? "answered" : "error ") << error << '\n';
  EXPECT_TRUE(done || error != 0);
}

}  // namespace
