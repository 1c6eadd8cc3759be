// The byte layouts and numbers of native_layouts.h and win32_constants.h,
// checked against the SDK's own structures and definitions when built for
// 64-bit Windows. Nothing here runs.

#if defined(_WIN32) && defined(_WIN64)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The Windows headers after windows.h.
#include <cfgmgr32.h>
#include <devioctl.h>
#include <devpropdef.h>
#include <ntddscsi.h>
#include <pciprop.h>
#include <setupapi.h>
#include <usbioctl.h>
#include <wininet.h>
#include <winioctl.h>
#include <winternl.h>

#include <cstddef>

#include "platform/device_type.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/win32_constants.h"

namespace zentrova::platform::windows {
namespace {

// The PCI device properties' key, as the SDK defines it (its
// DEVPKEY_PciDevice_* are not constant expressions; the macro that defines
// them is made to give one). Their property IDs are 9 and 10.
#undef DEFINE_DEVPROPKEY
// Redefined so that the key macros expand to a constexpr DEVPROPKEY: the GUID's parts in their
// nested braces, then the property ID. The #undef comes first because redefining a macro with a
// different body is ill-formed.
#define DEFINE_DEVPROPKEY(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8, pid) \
  constexpr DEVPROPKEY name = {{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}, pid}
// The PCI device key with property ID 0. Only its fmtid is compared at the end, so the ID given
// here does not matter.
DEFINE_PCI_DEVICE_DEVPKEY(kSdkPciDeviceKey, 0);

constexpr bool SameGuid(const GUID& sdk, const Guid& ours) {
  // The Data4 bytes are compared first and return false on the first mismatch; Data1 to Data3 are
  // then compared together.
  for (std::size_t i = 0; i < ours.data4.size(); ++i) {
    if (sdk.Data4[i] != ours.data4[i]) return false;
  }
  return sdk.Data1 == ours.data1 && sdk.Data2 == ours.data2 && sdk.Data3 == ours.data3;
}

// The SCSI request as the backend sends it: the structure, a filler and
// the sense buffer.
struct ScsiPassThroughDirectWithSense {
  // At offset 0 and 56 bytes long, so the filler starts at byte 56.
  SCSI_PASS_THROUGH_DIRECT sptd;
  // Four bytes that move the sense buffer from 56 to 60, the SenseInfoOffset the header gives;
  // without them the check on kSenseBuffer would fail.
  ULONG filler;
  // 32 bytes at 60 end at 92. The structure is padded to 96 because the DataBuffer pointer gives
  // it 8-byte alignment, and kSize records that.
  UCHAR sense[native_scsi::kSenseBufferSize];
};

namespace ns = native_scsi;
// Each check pins one of the header's numbers to the SDK. If a constant drifts, the 64-bit Windows
// build stops here instead of the backend writing a field at the wrong byte.
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == ns::kStructSize);
// 96, not 92: the trailing padding counts, so a buffer of kSize bytes matches what the structure
// occupies.
static_assert(sizeof(ScsiPassThroughDirectWithSense) == ns::kSize);
static_assert(offsetof(ScsiPassThroughDirectWithSense, sense) == ns::kSenseBuffer);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Length) == ns::kLength);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus) == ns::kScsiStatus);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, PathId) == ns::kPathId);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TargetId) == ns::kTargetId);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Lun) == ns::kLun);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, CdbLength) == ns::kCdbLength);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoLength) == ns::kSenseInfoLength);
// DataIn at 8 takes the direction values checked with the numbers further down.
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataIn) == ns::kDataIn);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == ns::kDataTransferLength);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue) == ns::kTimeOutValue);
// DataBuffer is at 24, not 20: TimeOutValue ends at 20 and the 8-byte pointer is aligned, which
// leaves a 4-byte gap.
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == ns::kDataBuffer);
// The field that carries 60, the sense buffer's position checked above.
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == ns::kSenseInfoOffset);
// Cdb at 36 with 16 bytes ends at 52, so the structure's size of 56 includes 4 bytes of end
// padding.
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == ns::kCdb);
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT::Cdb) == ns::kCdbCapacity);

namespace na = native_ata;
// The ATA request is the bare 48-byte structure, with no sense buffer appended.
static_assert(sizeof(ATA_PASS_THROUGH_DIRECT) == na::kSize);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, Length) == na::kLength);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, AtaFlags) == na::kAtaFlags);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, PathId) == na::kPathId);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, TargetId) == na::kTargetId);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, Lun) == na::kLun);
// DataTransferLength at 8, right after the four one-byte fields at 4 to 7.
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, DataTransferLength) == na::kDataTransferLength);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, TimeOutValue) == na::kTimeOutValue);
// As in the SCSI request, the pointer sits at 24: ReservedAsUlong fills 16 to 20 and 20 to 24 is
// alignment padding.
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, DataBuffer) == na::kDataBuffer);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, PreviousTaskFile) == na::kPreviousTaskFile);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, CurrentTaskFile) == na::kCurrentTaskFile);
// CurrentTaskFile is 8 bytes at 40 and ends at 48, the whole size, so the returned registers are
// the request's last bytes.
static_assert(sizeof(ATA_PASS_THROUGH_DIRECT::CurrentTaskFile) == na::kTaskFileSize);

// Two 4-byte enums, then the AdditionalParameters byte padded to 4, for 12 bytes.
static_assert(sizeof(STORAGE_PROPERTY_QUERY) == property_query::kSize);
static_assert(offsetof(STORAGE_PROPERTY_QUERY, PropertyId) == property_query::kPropertyId);
static_assert(offsetof(STORAGE_PROPERTY_QUERY, QueryType) == property_query::kQueryType);
// The enumerators are checked as numbers, so the backend can write a plain 32-bit 0 for each of
// them.
static_assert(StorageDeviceProperty == property_query::kStorageDeviceProperty);
static_assert(PropertyStandardQuery == property_query::kPropertyStandardQuery);

namespace pq = protocol_query;
namespace pd = protocol_data;
// 49 and 50 choose whether the NVMe query goes to the adapter or to the device.
static_assert(StorageAdapterProtocolSpecificProperty == pq::kAdapterProperty);
static_assert(StorageDeviceProtocolSpecificProperty == pq::kDeviceProperty);
// The request's AdditionalParameters and, below, the answer descriptor's ProtocolSpecificData both
// sit at byte 8. That lets one buffer be read back at the same offsets it was written.
static_assert(offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters) == pq::kSpecificData);
// 48 = 8 bytes for Version and Size plus the 40-byte STORAGE_PROTOCOL_SPECIFIC_DATA.
static_assert(sizeof(STORAGE_PROTOCOL_DATA_DESCRIPTOR) == pq::kDescriptorSize);
static_assert(offsetof(STORAGE_PROTOCOL_DATA_DESCRIPTOR, Version) == pq::kVersion);
static_assert(offsetof(STORAGE_PROTOCOL_DATA_DESCRIPTOR, Size) == pq::kDescriptorSizeField);
static_assert(offsetof(STORAGE_PROTOCOL_DATA_DESCRIPTOR, ProtocolSpecificData) ==
              pq::kSpecificData);
// These fill ProtocolType and DataType at +0 and +4 of the protocol data.
static_assert(ProtocolTypeNvme == pq::kProtocolTypeNvme);
static_assert(NVMeDataTypeIdentify == pq::kNvmeDataTypeIdentify &&
              NVMeDataTypeLogPage == pq::kNvmeDataTypeLogPage);
// The offsets from here on count from the start of STORAGE_PROTOCOL_SPECIFIC_DATA; add 8 for the
// whole buffer, so ProtocolDataOffset is at byte 24.
static_assert(sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA) == pd::kSize);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolType) == pd::kProtocolType);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, DataType) == pd::kDataType);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestValue) ==
              pd::kRequestValue);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue) ==
              pd::kRequestSubValue);
// With ProtocolDataOffset set to 40, the data begins at 8 + 40 = 48 in the buffer, just past the
// descriptor.
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataOffset) == pd::kDataOffset);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataLength) == pd::kDataLength);
// Read back after the call, at byte 8 + 24 = 32 of the buffer.
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, FixedProtocolReturnData) ==
              pd::kFixedReturnData);
// The three extra sub-values follow in 4-byte steps at 28, 32 and 36, ending at the 40-byte size.
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue2) ==
              pd::kRequestSubValue2);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue3) ==
              pd::kRequestSubValue3);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue4) ==
              pd::kRequestSubValue4);

// Three 4-byte fields with no padding.
static_assert(sizeof(STORAGE_DEVICE_NUMBER) == device_number::kSize);
static_assert(offsetof(STORAGE_DEVICE_NUMBER, DeviceType) == device_number::kDeviceType);
static_assert(offsetof(STORAGE_DEVICE_NUMBER, DeviceNumber) == device_number::kDeviceNumber);
static_assert(offsetof(STORAGE_DEVICE_NUMBER, PartitionNumber) == device_number::kPartitionNumber);

namespace dg = disk_geometry;
// The 8-byte Cylinders, then four 4-byte fields: 8 + 4 × 4 = 24.
static_assert(sizeof(DISK_GEOMETRY) == dg::kSize);
static_assert(offsetof(DISK_GEOMETRY, Cylinders) == dg::kCylinders);
static_assert(offsetof(DISK_GEOMETRY, MediaType) == dg::kMediaType);
static_assert(offsetof(DISK_GEOMETRY, TracksPerCylinder) == dg::kTracksPerCylinder);
static_assert(offsetof(DISK_GEOMETRY, SectorsPerTrack) == dg::kSectorsPerTrack);
static_assert(offsetof(DISK_GEOMETRY, BytesPerSector) == dg::kBytesPerSector);

// No size is asserted because the Data part trails the fixed fields with no set length. The checks
// stop at Data's offset, 24 + 8 = 32, the least an answer must hold.
static_assert(offsetof(DISK_GEOMETRY_EX, Geometry) == disk_geometry_ex::kGeometry);
static_assert(offsetof(DISK_GEOMETRY_EX, DiskSize) == disk_geometry_ex::kDiskSize);
static_assert(offsetof(DISK_GEOMETRY_EX, Data) == disk_geometry_ex::kDataOffset);

namespace pi = partition_info;
// Two 8-byte values, two 4-byte fields, then four one-byte fields at 24 to 27, for 32 bytes in
// all.
static_assert(sizeof(PARTITION_INFORMATION) == pi::kSize);
static_assert(offsetof(PARTITION_INFORMATION, StartingOffset) == pi::kStartingOffset);
static_assert(offsetof(PARTITION_INFORMATION, PartitionLength) == pi::kPartitionLength);
static_assert(offsetof(PARTITION_INFORMATION, HiddenSectors) == pi::kHiddenSectors);
static_assert(offsetof(PARTITION_INFORMATION, PartitionNumber) == pi::kPartitionNumber);
static_assert(offsetof(PARTITION_INFORMATION, PartitionType) == pi::kPartitionType);
static_assert(offsetof(PARTITION_INFORMATION, BootIndicator) == pi::kBootIndicator);
static_assert(offsetof(PARTITION_INFORMATION, RecognizedPartition) == pi::kRecognizedPartition);
static_assert(offsetof(PARTITION_INFORMATION, RewritePartition) == pi::kRewritePartition);

namespace px = partition_info_ex;
// 144 bytes because the tail is the SDK's union of the MBR and GPT parts; only the MBR part's
// fields are checked.
static_assert(sizeof(PARTITION_INFORMATION_EX) == px::kSize);
static_assert(offsetof(PARTITION_INFORMATION_EX, PartitionStyle) == px::kPartitionStyle);
// StartingOffset is at 8, not 4: padding follows the 4-byte PartitionStyle so the 8-byte value is
// aligned.
static_assert(offsetof(PARTITION_INFORMATION_EX, StartingOffset) == px::kStartingOffset);
static_assert(offsetof(PARTITION_INFORMATION_EX, PartitionLength) == px::kPartitionLength);
static_assert(offsetof(PARTITION_INFORMATION_EX, PartitionNumber) == px::kPartitionNumber);
static_assert(offsetof(PARTITION_INFORMATION_EX, RewritePartition) == px::kRewritePartition);
static_assert(offsetof(PARTITION_INFORMATION_EX, Mbr) == px::kMbr);
// These offsets count from the start of the MBR part, so in the whole structure PartitionType is
// at 32 + 0 and HiddenSectors is at 32 + 4 = 36.
static_assert(offsetof(PARTITION_INFORMATION_MBR, PartitionType) == px::kMbrPartitionType);
static_assert(offsetof(PARTITION_INFORMATION_MBR, BootIndicator) == px::kMbrBootIndicator);
static_assert(offsetof(PARTITION_INFORMATION_MBR, RecognizedPartition) ==
              px::kMbrRecognizedPartition);
static_assert(offsetof(PARTITION_INFORMATION_MBR, HiddenSectors) == px::kMbrHiddenSectors);
// Style 0 marks an answer whose MBR part holds the partition's details.
static_assert(PARTITION_STYLE_MBR == px::kStyleMbr);

// Two 4-byte fields, DeviceType then Characteristics.
static_assert(sizeof(FILE_FS_DEVICE_INFORMATION) == fs_device_info::kSize);
static_assert(offsetof(FILE_FS_DEVICE_INFORMATION, DeviceType) == fs_device_info::kDeviceType);
static_assert(offsetof(FILE_FS_DEVICE_INFORMATION, Characteristics) ==
              fs_device_info::kCharacteristics);

namespace ur = usb_request;
// These structures are byte-packed, unlike the storage ones, which is why fields below sit at odd
// offsets such as 23, 27 and 35.
static_assert(offsetof(USB_HCD_DRIVERKEY_NAME, ActualLength) == ur::kActualLength);
// Both name answers keep the name at byte 4. One reader can take ActualLength at 0 and the
// UTF-16LE text after it for either answer.
static_assert(offsetof(USB_HCD_DRIVERKEY_NAME, DriverKeyName) == ur::kName);
static_assert(offsetof(USB_ROOT_HUB_NAME, RootHubName) == ur::kName);
static_assert(offsetof(USB_NODE_INFORMATION, NodeType) == ur::kNodeType);
// The hub descriptor starts at 4, right after NodeType; its length, type and port count are its
// first three bytes.
static_assert(offsetof(USB_NODE_INFORMATION, u.HubInformation.HubDescriptor.bDescriptorLength) ==
              ur::kHubDescriptorLength);
static_assert(offsetof(USB_NODE_INFORMATION, u.HubInformation.HubDescriptor.bDescriptorType) ==
              ur::kHubDescriptorType);
static_assert(offsetof(USB_NODE_INFORMATION, u.HubInformation.HubDescriptor.bNumberOfPorts) ==
              ur::kNumberOfPorts);
// Only an upper bound: the 76-byte buffer must be large enough for the SDK structure, which may be
// smaller.
static_assert(sizeof(USB_NODE_INFORMATION) <= ur::kNodeInformationSize);
// ConnectionIndex is at 0 here and in the two request structures checked later, so it is written
// the same way for all three.
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, ConnectionIndex) == ur::kConnectionIndex);
// The device descriptor takes the 18 bytes from 4 to 22, where CurrentConfigurationValue begins.
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceDescriptor) == ur::kDeviceDescriptor);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, CurrentConfigurationValue) ==
              ur::kCurrentConfigurationValue);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, LowSpeed) == ur::kLowSpeed);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceIsHub) == ur::kDeviceIsHub);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceAddress) == ur::kDeviceAddress);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, NumberOfOpenPipes) ==
              ur::kNumberOfOpenPipes);
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, ConnectionStatus) == ur::kConnectionStatus);
// PipeList at 35 follows the 4 bytes of ConnectionStatus at 31.
static_assert(offsetof(USB_NODE_CONNECTION_INFORMATION, PipeList) == ur::kPipeList);
static_assert(offsetof(USB_NODE_CONNECTION_NAME, ConnectionIndex) == ur::kConnectionIndex);
// Here the name's length is at 4 and the name at 8, four bytes later than in the driver-key and
// root-hub answers.
static_assert(offsetof(USB_NODE_CONNECTION_NAME, ActualLength) == ur::kConnectionNameLength);
static_assert(offsetof(USB_NODE_CONNECTION_NAME, NodeName) == ur::kConnectionName);
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, ConnectionIndex) == ur::kConnectionIndex);
// The 8-byte setup packet takes bytes 4 to 12: one byte each for bmRequest and bRequest, then
// three 2-byte values at 6, 8 and 10.
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, SetupPacket.bmRequest) == ur::kBmRequest);
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, SetupPacket.bRequest) == ur::kBRequest);
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, SetupPacket.wValue) == ur::kWValue);
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, SetupPacket.wIndex) == ur::kWIndex);
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, SetupPacket.wLength) == ur::kWLength);
// The returned descriptor's bytes start at 12, right after the setup packet.
static_assert(offsetof(USB_DESCRIPTOR_REQUEST, Data) == ur::kDescriptorData);

namespace ov = os_version;
// OSVERSIONINFOA ends where the extended fields begin: 20 bytes of numbers plus the 128-byte
// service pack text give 148.
static_assert(sizeof(OSVERSIONINFOEXA) == ov::kExtendedSize);
static_assert(sizeof(OSVERSIONINFOA) == ov::kPlainSize);
static_assert(offsetof(OSVERSIONINFOEXA, dwOSVersionInfoSize) == ov::kInfoSize);
static_assert(offsetof(OSVERSIONINFOEXA, dwMajorVersion) == ov::kMajor);
static_assert(offsetof(OSVERSIONINFOEXA, dwMinorVersion) == ov::kMinor);
static_assert(offsetof(OSVERSIONINFOEXA, dwBuildNumber) == ov::kBuild);
static_assert(offsetof(OSVERSIONINFOEXA, dwPlatformId) == ov::kPlatformId);
static_assert(offsetof(OSVERSIONINFOEXA, szCSDVersion) == ov::kServicePack);
// 128 bytes, so the ANSI text fills bytes 20 to 148.
static_assert(sizeof(OSVERSIONINFOEXA::szCSDVersion) == ov::kServicePackSize);
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) == ov::kServicePackMajor);
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMinor) == ov::kServicePackMinor);
static_assert(offsetof(OSVERSIONINFOEXA, wSuiteMask) == ov::kSuiteMask);
static_assert(offsetof(OSVERSIONINFOEXA, wProductType) == ov::kProductType);

namespace rv = rtl_os_version;
// The wide variant: 20 + 128 × 2 = 276, then the two 2-byte service pack numbers, so the suite
// mask lands at 280 and the product type at 282. The 284 includes the byte after it.
static_assert(sizeof(RTL_OSVERSIONINFOEXW) == rv::kSize);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, dwOSVersionInfoSize) == rv::kInfoSize);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, dwMajorVersion) == rv::kMajor);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, dwMinorVersion) == rv::kMinor);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, dwBuildNumber) == rv::kBuild);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, dwPlatformId) == rv::kPlatformId);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, szCSDVersion) == rv::kServicePack);
// Divided by sizeof(WCHAR) so the constant counts UTF-16 units: 256 bytes give 128.
static_assert(sizeof(RTL_OSVERSIONINFOEXW::szCSDVersion) / sizeof(WCHAR) == rv::kServicePackUnits);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, wSuiteMask) == rv::kSuiteMask);
static_assert(offsetof(RTL_OSVERSIONINFOEXW, wProductType) == rv::kProductType);

// The device path begins right after the fixed header, at kInterfaceDetailHeader.
static_assert(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) == kInterfaceDetailHeader);
// SetupAPI expects cbSize to be this structure's size rather than the buffer's length, so
// kInterfaceDetailSize is the value for that field.
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == kInterfaceDetailSize);

// The numbers.
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == ioctl::kScsiPassThroughDirect);
// The control codes handed to DeviceIoControl as numbers, each checked against the SDK's macro.
static_assert(IOCTL_ATA_PASS_THROUGH_DIRECT == ioctl::kAtaPassThroughDirect);
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == ioctl::kStorageQueryProperty);
static_assert(IOCTL_STORAGE_GET_DEVICE_NUMBER == ioctl::kStorageGetDeviceNumber);
static_assert(IOCTL_DISK_GET_DRIVE_GEOMETRY == ioctl::kDiskGetDriveGeometry);
static_assert(IOCTL_DISK_GET_PARTITION_INFO == ioctl::kDiskGetPartitionInfo);
static_assert(IOCTL_DISK_GET_PARTITION_INFO_EX == ioctl::kDiskGetPartitionInfoEx);
static_assert(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX == ioctl::kDiskGetDriveGeometryEx);
static_assert(IOCTL_GET_HCD_DRIVERKEY_NAME == ioctl::kGetHcdDriverKeyName);
static_assert(IOCTL_USB_GET_ROOT_HUB_NAME == ioctl::kUsbGetRootHubName);
static_assert(IOCTL_USB_GET_NODE_INFORMATION == ioctl::kUsbGetNodeInformation);
static_assert(IOCTL_USB_GET_NODE_CONNECTION_INFORMATION == ioctl::kUsbGetNodeConnectionInformation);
static_assert(IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION ==
              ioctl::kUsbGetDescriptorFromNodeConnection);
static_assert(IOCTL_USB_GET_NODE_CONNECTION_NAME == ioctl::kUsbGetNodeConnectionName);
// Checked against plain numbers: the DataIn byte takes 1 to read, 0 to write and 2 when no data
// moves.
static_assert(SCSI_IOCTL_DATA_IN == 1 && SCSI_IOCTL_DATA_OUT == 0 &&
              SCSI_IOCTL_DATA_UNSPECIFIED == 2);

// Access, share, creation and flag values for CreateFile; the project's constants must equal the
// SDK's bits.
static_assert(GENERIC_READ == kGenericRead && GENERIC_WRITE == kGenericWrite);
static_assert(FILE_READ_ATTRIBUTES == kFileReadAttributes);
static_assert(FILE_SHARE_READ == kFileShareRead && FILE_SHARE_WRITE == kFileShareWrite);
static_assert(OPEN_EXISTING == kOpenExisting);
static_assert(FILE_FLAG_WRITE_THROUGH == kFileFlagWriteThrough &&
              FILE_FLAG_NO_BUFFERING == kFileFlagNoBuffering);
static_assert(FILE_ATTRIBUTE_NORMAL == kFileAttributeNormal);

// Error codes. A value from GetLastError can be compared with the matching error:: constant
// directly.
static_assert(ERROR_SUCCESS == error::kSuccess);
static_assert(ERROR_INVALID_FUNCTION == error::kInvalidFunction);
static_assert(ERROR_FILE_NOT_FOUND == error::kFileNotFound);
static_assert(ERROR_ACCESS_DENIED == error::kAccessDenied);
static_assert(ERROR_SECTOR_NOT_FOUND == error::kSectorNotFound);
static_assert(ERROR_INVALID_HANDLE == error::kInvalidHandle);
static_assert(ERROR_NOT_READY == error::kNotReady);
static_assert(ERROR_CRC == error::kCrc);
static_assert(ERROR_GEN_FAILURE == error::kGenFailure);
static_assert(ERROR_NOT_SUPPORTED == error::kNotSupported);
static_assert(ERROR_DEV_NOT_EXIST == error::kDevNotExist);
static_assert(ERROR_INVALID_PARAMETER == error::kInvalidParameter);
static_assert(ERROR_SEM_TIMEOUT == error::kSemTimeout);
static_assert(ERROR_TIMEOUT == error::kTimeout);
static_assert(ERROR_INSUFFICIENT_BUFFER == error::kInsufficientBuffer);
static_assert(ERROR_MORE_DATA == error::kMoreData);
static_assert(ERROR_NO_MORE_ITEMS == error::kNoMoreItems);
static_assert(ERROR_NO_MEDIA_IN_DRIVE == error::kNoMediaInDrive);
static_assert(ERROR_IO_DEVICE == error::kIoDevice);
static_assert(ERROR_OPERATION_ABORTED == error::kOperationAborted);
static_assert(ERROR_DEVICE_NOT_CONNECTED == error::kDeviceNotConnected);
// WinINet's errors, which sit in their own range apart from the system errors above.
static_assert(ERROR_INTERNET_TIMEOUT == error::kInternetTimeout);
static_assert(ERROR_INTERNET_CANNOT_CONNECT == error::kInternetCannotConnect);
static_assert(ERROR_INTERNET_NAME_NOT_RESOLVED == error::kInternetNameNotResolved);
static_assert(ERROR_INTERNET_INCORRECT_HANDLE_STATE == error::kInternetIncorrectHandleState);
static_assert(ERROR_INTERNET_CONNECTION_RESET == error::kInternetConnectionReset);
static_assert(ERROR_NO_SUCH_DEVINST == error::kNoSuchDevinst);

// The information class used to ask for FILE_FS_DEVICE_INFORMATION.
static_assert(FileFsDeviceInformation == kFileFsDeviceInformation);
// These tie the shared device type numbers to FILE_DEVICE_*, so a DeviceType read from the
// device-number or file-system answer can be compared with device_type:: values.
static_assert(FILE_DEVICE_DISK == device_type::kDisk);
static_assert(FILE_DEVICE_CD_ROM == device_type::kCdrom);
static_assert(FILE_DEVICE_DVD == device_type::kDvd);

// Flags that ask for present devices, all classes and interface enumeration.
static_assert(DIGCF_PRESENT == kDigcfPresent && DIGCF_ALLCLASSES == kDigcfAllClasses &&
              DIGCF_DEVICEINTERFACE == kDigcfDeviceInterface);
// SPINT_ACTIVE is a bit in an interface's Flags.
static_assert(SPINT_ACTIVE == kSpintActive);

// Configuration manager return codes, checked as a group.
static_assert(CR_SUCCESS == cr::kSuccess && CR_FAILURE == cr::kFailure &&
              CR_NO_SUCH_DEVNODE == cr::kNoSuchDevnode && CR_BUFFER_SMALL == cr::kBufferSmall &&
              CR_NO_SUCH_VALUE == cr::kNoSuchValue && CR_REMOVE_VETOED == cr::kRemoveVetoed);
static_assert(CM_LOCATE_DEVNODE_NORMAL == kCmLocateDevnodeNormal);
// Device registry property numbers for the description, class, friendly name and removal policy.
static_assert(CM_DRP_DEVICEDESC == kCmDrpDeviceDesc && CM_DRP_CLASS == kCmDrpClass &&
              CM_DRP_FRIENDLYNAME == kCmDrpFriendlyName &&
              CM_DRP_REMOVAL_POLICY == kCmDrpRemovalPolicy);
// Veto types reported when a removal is refused.
static_assert(PNP_VetoTypeUnknown == kPnpVetoTypeUnknown &&
              PNP_VetoOutstandingOpen == kPnpVetoOutstandingOpen);
// MAX_DEVICE_ID_LEN bounds a device ID's length in characters.
static_assert(MAX_DEVICE_ID_LEN == kMaxDeviceIdLength);

// The property type a 32-bit unsigned property reports.
static_assert(DEVPROP_TYPE_UINT32 == kDevpropTypeUint32);
// Link speed codes checked as plain numbers: 1 for 2.5 Gb/s and 2 for 5 Gb/s.
static_assert(DevProp_PciExpressDevice_LinkSpeed_TwoAndHalf_Gbps == 1 &&
              DevProp_PciExpressDevice_LinkSpeed_Five_Gbps == 2);
// Only the fmtid is compared, which is why kSdkPciDeviceKey could be built with property ID 0.
// Both keys share it and differ only by property ID.
static_assert(SameGuid(kSdkPciDeviceKey.fmtid, kDevpkeyPciCurrentLinkSpeed.fmtid) &&
              SameGuid(kSdkPciDeviceKey.fmtid, kDevpkeyPciCurrentLinkWidth.fmtid));

// The registry access right and the value types read.
static_assert(KEY_READ == kKeyRead && REG_SZ == kRegSz && REG_EXPAND_SZ == kRegExpandSz &&
              REG_DWORD == kRegDword);

// The open type that uses the system's proxy settings.
static_assert(INTERNET_OPEN_TYPE_PRECONFIG == kInternetOpenTypePreconfig);
static_assert(INTERNET_FLAG_RELOAD == kInternetFlagReload &&
              INTERNET_FLAG_NO_CACHE_WRITE == kInternetFlagNoCacheWrite &&
              INTERNET_FLAG_PRAGMA_NOCACHE == kInternetFlagPragmaNoCache &&
              INTERNET_FLAG_NO_AUTO_REDIRECT == kInternetFlagNoAutoRedirect &&
              INTERNET_FLAG_NO_COOKIES == kInternetFlagNoCookies &&
              INTERNET_FLAG_NO_UI == kInternetFlagNoUi);
// INTERNET_DEFAULT_HTTP_PORT, port 80.
static_assert(INTERNET_DEFAULT_HTTP_PORT == kInternetDefaultHttpPort);
// The option numbers for the connect, send, receive and data timeouts.
static_assert(INTERNET_OPTION_CONNECT_TIMEOUT == kInternetOptionConnectTimeout &&
              INTERNET_OPTION_SEND_TIMEOUT == kInternetOptionSendTimeout &&
              INTERNET_OPTION_RECEIVE_TIMEOUT == kInternetOptionReceiveTimeout &&
              INTERNET_OPTION_DATA_SEND_TIMEOUT == kInternetOptionDataSendTimeout &&
              INTERNET_OPTION_DATA_RECEIVE_TIMEOUT == kInternetOptionDataReceiveTimeout);

}  // namespace
}  // namespace zentrova::platform::windows

#endif  // _WIN32 && _WIN64
