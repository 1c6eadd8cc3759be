/*
 * Names the numbers the Windows backend passes into, and compares against, the calls of the
 * Win32Api seam, grouped by the call family that takes or returns them. Each is a plain constexpr
 * of the width the seam uses, so the backend and the emulated machine can share them without the
 * SDK headers. The same value can appear in more than one group, because each group feeds a
 * different argument.
 */
#pragma once
// The numbers of the Win32 calls the backend makes: control codes, access
// and sharing flags, error codes, configuration-manager results, property
// codes, registry roots and WinINet options. native_layout_checks.cpp
// compares each with the SDK's own on Windows.

#include <cstdint>

#include "platform/windows/win32_api.h"

namespace zentrova::platform::windows {

// DeviceIoControl codes.
namespace ioctl {
// Access bits 14-15 of 0x4D014 are both set, so this request needs a handle opened for reading and
// writing.
inline constexpr std::uint32_t kScsiPassThroughDirect = 0x4D014;
inline constexpr std::uint32_t kAtaPassThroughDirect = 0x4D030;
// The codes follow the CTL_CODE layout: 0x2D1400 is device type 0x2D in the top 16 bits, function
// 0x500 in bits 2-13, and buffered method with any access in the low bits.
inline constexpr std::uint32_t kStorageQueryProperty = 0x2D1400;
inline constexpr std::uint32_t kStorageGetDeviceNumber = 0x2D1080;
inline constexpr std::uint32_t kDiskGetDriveGeometry = 0x70000;
inline constexpr std::uint32_t kDiskGetPartitionInfo = 0x74004;
inline constexpr std::uint32_t kDiskGetPartitionInfoEx = 0x70048;  // any access
inline constexpr std::uint32_t kDiskGetDriveGeometryEx = 0x700A0;
inline constexpr std::uint32_t kGetHcdDriverKeyName = 0x220424;
inline constexpr std::uint32_t kUsbGetRootHubName = 0x220408;
inline constexpr std::uint32_t kUsbGetNodeInformation = 0x220408;
inline constexpr std::uint32_t kUsbGetNodeConnectionInformation = 0x22040C;
inline constexpr std::uint32_t kUsbGetDescriptorFromNodeConnection = 0x220410;
inline constexpr std::uint32_t kUsbGetNodeConnectionName = 0x220414;
}  // namespace ioctl

// CreateFileA.
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
// Bit values repeat with other meanings: 0x80 is both FILE_READ_ATTRIBUTES and
// FILE_ATTRIBUTE_NORMAL, and 0x80000000 is both GENERIC_READ and FILE_FLAG_WRITE_THROUGH. Each is
// valid only in its own CreateFileA argument.
inline constexpr std::uint32_t kFileReadAttributes = 0x80;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileFlagWriteThrough = 0x80000000;
inline constexpr std::uint32_t kFileFlagNoBuffering = 0x20000000;

// Error codes (GetLastError, LSTATUS).
namespace error {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kInvalidFunction = 1;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotReady = 21;
inline constexpr std::uint32_t kCrc = 23;
inline constexpr std::uint32_t kSectorNotFound = 27;
inline constexpr std::uint32_t kGenFailure = 31;
inline constexpr std::uint32_t kNotSupported = 50;
inline constexpr std::uint32_t kDevNotExist = 55;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kSemTimeout = 121;
// SetupDiGetDeviceInterfaceDetailA fails with this after filling in the size it needs.
inline constexpr std::uint32_t kInsufficientBuffer = 122;
// RegQueryValueExA returns this as its LSTATUS when the data is larger than the buffer.
inline constexpr std::uint32_t kMoreData = 234;
inline constexpr std::uint32_t kNoMoreItems = 259;
inline constexpr std::uint32_t kNoSuchDevice = 433;  // newer SDKs only: not checked
// DeviceIoControlWithin reports this after its time-out has cancelled the request.
inline constexpr std::uint32_t kOperationAborted = 995;
inline constexpr std::uint32_t kNoMediaInDrive = 1112;
inline constexpr std::uint32_t kIoDevice = 1117;
inline constexpr std::uint32_t kDeviceNotConnected = 1167;
inline constexpr std::uint32_t kTimeout = 1460;
// WinINet codes arrive through GetLastError like the others, in their own 12000 range.
inline constexpr std::uint32_t kInternetTimeout = 12002;
inline constexpr std::uint32_t kInternetCannotConnect = 12029;
inline constexpr std::uint32_t kInternetNameNotResolved = 12007;
inline constexpr std::uint32_t kInternetIncorrectHandleState = 12019;
inline constexpr std::uint32_t kInternetConnectionReset = 12031;
inline constexpr std::uint32_t kNoSuchDevinst = 0xE000020B;
}  // namespace error

// NTSTATUS.
inline constexpr std::int32_t kStatusSuccess = 0;
// NTSTATUS errors have the top two bits set, above the int32 maximum, so each is cast to the
// negative number the seam's int32 results carry.
inline constexpr std::int32_t kStatusInvalidHandle = static_cast<std::int32_t>(0xC0000008);
inline constexpr std::int32_t kStatusProcedureNotFound = static_cast<std::int32_t>(0xC000007A);
inline constexpr std::int32_t kStatusInvalidInfoClass = static_cast<std::int32_t>(0xC0000003);
inline constexpr std::int32_t kStatusInvalidParameter = static_cast<std::int32_t>(0xC000000D);
inline constexpr std::int32_t kStatusInvalidDeviceRequest = static_cast<std::int32_t>(0xC0000010);
// This is the information class passed to NtQueryVolumeInformationFile, not a status.
inline constexpr std::uint32_t kFileFsDeviceInformation = 4;

// SetupAPI.
inline constexpr std::uint32_t kDigcfPresent = 0x2;
inline constexpr std::uint32_t kDigcfAllClasses = 0x4;
// Ored with kDigcfPresent (0x10 | 0x2 = 0x12), it selects the present devices that expose an
// interface of the given GUID.
inline constexpr std::uint32_t kDigcfDeviceInterface = 0x10;
inline constexpr std::uint32_t kSpintActive = 0x1;
// The disk, CD-ROM and floppy interface GUIDs differ only in data1.
inline constexpr Guid kGuidDevinterfaceDisk = {
    0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
inline constexpr Guid kGuidDevinterfaceCdrom = {
    0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
inline constexpr Guid kGuidDevinterfaceFloppy = {
    0x53F56311, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
inline constexpr Guid kGuidDevinterfaceUsbHostController = {
    0x3ABF6F2D, 0x71C4, 0x462A, {0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27}};
// The size SetupDiGetDeviceInterfaceDetailA counts before the path
// (cbSize of SP_DEVICE_INTERFACE_DETAIL_DATA_A on 64-bit Windows).
inline constexpr std::uint32_t kInterfaceDetailHeader = 4;
inline constexpr std::uint32_t kInterfaceDetailSize = 8;

// The configuration manager.
namespace cr {
inline constexpr std::uint32_t kSuccess = 0x00;
inline constexpr std::uint32_t kFailure = 0x13;
inline constexpr std::uint32_t kNoSuchDevnode = 0x0D;
// The CM_Get_* calls return this when the buffer is shorter than the value.
inline constexpr std::uint32_t kBufferSmall = 0x1A;
inline constexpr std::uint32_t kNoSuchValue = 0x25;
// CM_Request_Device_EjectW returns this when the removal is refused; the veto type then says why,
// with 5 meaning a handle is still open.
inline constexpr std::uint32_t kRemoveVetoed = 0x17;
}  // namespace cr
inline constexpr std::uint32_t kCmLocateDevnodeNormal = 0;
// CM_DRP_* property codes (the SPDRP_* codes plus one).
inline constexpr std::uint32_t kCmDrpDeviceDesc = 0x01;
inline constexpr std::uint32_t kCmDrpClass = 0x08;
// 0x0D is SPDRP_FRIENDLYNAME's 0x0C plus one.
inline constexpr std::uint32_t kCmDrpFriendlyName = 0x0D;
inline constexpr std::uint32_t kCmDrpRemovalPolicy = 0x20;
inline constexpr std::uint32_t kPnpVetoTypeUnknown = 0;
inline constexpr std::uint32_t kPnpVetoOutstandingOpen = 5;
inline constexpr std::uint32_t kMaxDeviceIdLength = 200;  // the buffers of the association
// Device properties of a PCI function: the PCI Express link's current
// speed (the link status register's code: 1 is 2.5 GT/s, 2 is 5 GT/s, 3 is
// 8 GT/s, ...) and width (lanes), each a DEVPROP_TYPE_UINT32.
inline constexpr Guid kPciDevicePropertyGuid = {
    0x3AB22E31, 0x8264, 0x4B4E, {0x9A, 0xF5, 0xA8, 0xD2, 0xD8, 0xE3, 0x3E, 0x62}};
inline constexpr DevPropKey kDevpkeyPciCurrentLinkSpeed = {kPciDevicePropertyGuid, 9};
inline constexpr DevPropKey kDevpkeyPciCurrentLinkWidth = {kPciDevicePropertyGuid, 10};
// This is the propertyType that a link speed or width arrives with from CM_Get_DevNode_PropertyW.
inline constexpr std::uint32_t kDevpropTypeUint32 = 7;

// Registry.
inline constexpr RegKey kHkeyLocalMachine = 0x80000002;
// KEY_READ is STANDARD_RIGHTS_READ 0x20000 with KEY_QUERY_VALUE 0x1, KEY_ENUMERATE_SUB_KEYS 0x8
// and KEY_NOTIFY 0x10.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kRegSz = 1;
// REG_EXPAND_SZ text comes back with its %variables% unexpanded.
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegDword = 4;

// WinINet.
inline constexpr std::uint32_t kInternetOpenTypePreconfig = 0;
// The caching flags are ored into HttpOpenRequestA's flags so that each request goes to the server
// rather than to a cached copy.
inline constexpr std::uint32_t kInternetFlagReload = 0x80000000;
inline constexpr std::uint32_t kInternetFlagNoCacheWrite = 0x04000000;
inline constexpr std::uint32_t kInternetFlagPragmaNoCache = 0x00000100;
inline constexpr std::uint32_t kInternetFlagNoAutoRedirect = 0x00200000;
inline constexpr std::uint32_t kInternetFlagNoCookies = 0x00080000;
inline constexpr std::uint32_t kInternetFlagNoUi = 0x00000200;
inline constexpr std::uint16_t kInternetDefaultHttpPort = 80;
// Each time-out option takes its single value, in milliseconds, through InternetSetOptionA.
inline constexpr std::uint32_t kInternetOptionConnectTimeout = 2;
inline constexpr std::uint32_t kInternetOptionSendTimeout = 5;
inline constexpr std::uint32_t kInternetOptionReceiveTimeout = 6;
inline constexpr std::uint32_t kInternetOptionDataSendTimeout = 7;
inline constexpr std::uint32_t kInternetOptionDataReceiveTimeout = 8;

}  // namespace zentrova::platform::windows
