#pragma once
// Byte layouts of the structures the Windows backend exchanges with
// Windows, as 64-bit Windows lays them out. native_layout_checks.cpp
// asserts every size and offset here against the SDK headers on Windows.
// Multi-byte fields are little-endian.
//
// SCSI request, native (96 bytes): SCSI_PASS_THROUGH_DIRECT, then a filler
// and the sense buffer
//   offset size field
//   0      2    Length              56, the size of the structure
//   2      1    ScsiStatus          [out]
//   3      1    PathId, 4 TargetId, 5 Lun
//   6      1    CdbLength
//   7      1    SenseInfoLength     [in] room, [out] bytes returned
//   8      1    DataIn
//   12     4    DataTransferLength  [in] asked, [out] transferred
//   16     4    TimeOutValue        seconds
//   24     8    DataBuffer          the address of the data buffer
//   32     4    SenseInfoOffset     60
//   36     16   Cdb
//   56     4    (filler)
//   60     32   sense buffer
//
// ATA request, native (48 bytes): ATA_PASS_THROUGH_DIRECT
//   0      2    Length              48
//   2      2    AtaFlags
//   4      1    PathId, 5 TargetId, 6 Lun, 7 ReservedAsUchar
//   8      4    DataTransferLength
//   12     4    TimeOutValue
//   16     4    ReservedAsUlong
//   24     8    DataBuffer
//   32     8    PreviousTaskFile
//   40     8    CurrentTaskFile     [out] the registers after the command

#include <cstddef>
#include <cstdint>

namespace zentrova::platform::windows {

namespace native_scsi {
inline constexpr std::size_t kStructSize = 56;  // SCSI_PASS_THROUGH_DIRECT
inline constexpr std::size_t kSize = 96;        // with filler and sense buffer
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kScsiStatus = 2;
inline constexpr std::size_t kPathId = 3;
inline constexpr std::size_t kTargetId = 4;
inline constexpr std::size_t kLun = 5;
inline constexpr std::size_t kCdbLength = 6;
inline constexpr std::size_t kSenseInfoLength = 7;
inline constexpr std::size_t kDataIn = 8;
inline constexpr std::size_t kDataTransferLength = 12;
inline constexpr std::size_t kTimeOutValue = 16;
inline constexpr std::size_t kDataBuffer = 24;
inline constexpr std::size_t kSenseInfoOffset = 32;
inline constexpr std::size_t kCdb = 36;
inline constexpr std::size_t kCdbCapacity = 16;
inline constexpr std::size_t kSenseBuffer = 60;
inline constexpr std::size_t kSenseBufferSize = 32;
}  // namespace native_scsi

namespace native_ata {
inline constexpr std::size_t kSize = 48;
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kAtaFlags = 2;
inline constexpr std::size_t kPathId = 4;
inline constexpr std::size_t kTargetId = 5;
inline constexpr std::size_t kLun = 6;
inline constexpr std::size_t kDataTransferLength = 8;
inline constexpr std::size_t kTimeOutValue = 12;
inline constexpr std::size_t kDataBuffer = 24;
inline constexpr std::size_t kPreviousTaskFile = 32;
inline constexpr std::size_t kCurrentTaskFile = 40;
inline constexpr std::size_t kTaskFileSize = 8;
}  // namespace native_ata

// STORAGE_PROPERTY_QUERY (12 bytes): PropertyId, QueryType, one byte of
// additional parameters (padded). StorageDeviceProperty, standard query.
namespace property_query {
inline constexpr std::size_t kSize = 12;
inline constexpr std::size_t kPropertyId = 0;
inline constexpr std::size_t kQueryType = 4;
inline constexpr std::uint32_t kStorageDeviceProperty = 0;
inline constexpr std::uint32_t kPropertyStandardQuery = 0;
inline constexpr std::size_t kAnswerSize = 4096;
}  // namespace property_query

// The protocol-specific storage query that carries NVMe Identify and Get
// Log Page: a STORAGE_PROPERTY_QUERY whose additional parameters are a
// STORAGE_PROTOCOL_SPECIFIC_DATA, with room for the data after it. The
// answer comes back in the same buffer as a STORAGE_PROTOCOL_DATA_DESCRIPTOR
// (Version and Size, then the protocol data again), the data at
// kSpecificData + ProtocolDataOffset.
//   offset size field
//   0      4    PropertyId / Version      49 adapter, 50 device / 48
//   4      4    QueryType / Size          0 (standard) / 48
//   8      40   STORAGE_PROTOCOL_SPECIFIC_DATA
//     +0   4    ProtocolType              3 (NVMe)
//     +4   4    DataType                  1 Identify, 2 log page
//     +8   4    ProtocolDataRequestValue  the CNS, or the log page's identifier
//     +12  4    ProtocolDataRequestSubValue  the namespace (Identify), the
//                                         log page offset's low half
//     +16  4    ProtocolDataOffset        40: the data right after
//     +20  4    ProtocolDataLength        the data's length
//     +24  4    FixedProtocolReturnData   [out] the completion's DW0
//     +28  12   ProtocolDataRequestSubValue2..4
//   48     ...  the data
namespace protocol_query {
inline constexpr std::uint32_t kAdapterProperty = 49;  // StorageAdapterProtocolSpecificProperty
inline constexpr std::uint32_t kDeviceProperty = 50;   // StorageDeviceProtocolSpecificProperty
inline constexpr std::size_t kSpecificData =
    8;  // offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters)
inline constexpr std::size_t kDescriptorSize = 48;  // STORAGE_PROTOCOL_DATA_DESCRIPTOR
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kDescriptorSizeField = 4;
inline constexpr std::uint32_t kProtocolTypeNvme = 3;
inline constexpr std::uint32_t kNvmeDataTypeIdentify = 1;
inline constexpr std::uint32_t kNvmeDataTypeLogPage = 2;
}  // namespace protocol_query

// STORAGE_PROTOCOL_SPECIFIC_DATA (40 bytes), offsets within it.
namespace protocol_data {
inline constexpr std::size_t kSize = 40;
inline constexpr std::size_t kProtocolType = 0;
inline constexpr std::size_t kDataType = 4;
inline constexpr std::size_t kRequestValue = 8;
inline constexpr std::size_t kRequestSubValue = 12;
inline constexpr std::size_t kDataOffset = 16;
inline constexpr std::size_t kDataLength = 20;
inline constexpr std::size_t kFixedReturnData = 24;
inline constexpr std::size_t kRequestSubValue2 = 28;
inline constexpr std::size_t kRequestSubValue3 = 32;
inline constexpr std::size_t kRequestSubValue4 = 36;
}  // namespace protocol_data

// STORAGE_DEVICE_NUMBER (12 bytes).
namespace device_number {
inline constexpr std::size_t kSize = 12;
inline constexpr std::size_t kDeviceType = 0;
inline constexpr std::size_t kDeviceNumber = 4;
inline constexpr std::size_t kPartitionNumber = 8;
}  // namespace device_number

// DISK_GEOMETRY (24 bytes).
namespace disk_geometry {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t kCylinders = 0;
inline constexpr std::size_t kMediaType = 8;
inline constexpr std::size_t kTracksPerCylinder = 12;
inline constexpr std::size_t kSectorsPerTrack = 16;
inline constexpr std::size_t kBytesPerSector = 20;
}  // namespace disk_geometry

// DISK_GEOMETRY_EX: the DISK_GEOMETRY, the disk's size, then partition
// and detection data the backend does not read. The request works on a
// handle opened with access 0 (the disk length request needs read
// access); the answer is asked for in a buffer of kRoom bytes and holds at
// least kDataOffset.
namespace disk_geometry_ex {
inline constexpr std::size_t kGeometry = 0;
inline constexpr std::size_t kDiskSize = 24;
inline constexpr std::size_t kDataOffset = 32;
inline constexpr std::size_t kRoom = 256;
}  // namespace disk_geometry_ex

// PARTITION_INFORMATION (32 bytes).
namespace partition_info {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kStartingOffset = 0;
inline constexpr std::size_t kPartitionLength = 8;
inline constexpr std::size_t kHiddenSectors = 16;
inline constexpr std::size_t kPartitionNumber = 20;
inline constexpr std::size_t kPartitionType = 24;
inline constexpr std::size_t kBootIndicator = 25;
inline constexpr std::size_t kRecognizedPartition = 26;
inline constexpr std::size_t kRewritePartition = 27;
}  // namespace partition_info

// PARTITION_INFORMATION_EX (144 bytes), with its MBR part
// (PARTITION_INFORMATION_MBR) at kMbr.
namespace partition_info_ex {
inline constexpr std::size_t kSize = 144;
inline constexpr std::size_t kPartitionStyle = 0;
inline constexpr std::size_t kStartingOffset = 8;
inline constexpr std::size_t kPartitionLength = 16;
inline constexpr std::size_t kPartitionNumber = 24;
inline constexpr std::size_t kRewritePartition = 28;
inline constexpr std::size_t kMbr = 32;
inline constexpr std::size_t kMbrPartitionType = 0;
inline constexpr std::size_t kMbrBootIndicator = 1;
inline constexpr std::size_t kMbrRecognizedPartition = 2;
inline constexpr std::size_t kMbrHiddenSectors = 4;
inline constexpr std::uint32_t kStyleMbr = 0;  // PARTITION_STYLE_MBR
}  // namespace partition_info_ex

// FILE_FS_DEVICE_INFORMATION (8 bytes).
namespace fs_device_info {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kDeviceType = 0;
inline constexpr std::size_t kCharacteristics = 4;
}  // namespace fs_device_info

// The USB requests (byte-packed structures). Names are UTF-16LE with their
// length in bytes.
namespace usb_request {
// USB_HCD_DRIVERKEY_NAME and USB_ROOT_HUB_NAME: ActualLength, then the name.
inline constexpr std::size_t kNameBufferSize = 516;
inline constexpr std::size_t kActualLength = 0;
inline constexpr std::size_t kName = 4;
// USB_NODE_INFORMATION: NodeType, then the hub descriptor.
inline constexpr std::size_t kNodeInformationSize = 76;
inline constexpr std::size_t kNodeType = 0;
inline constexpr std::size_t kHubDescriptorLength = 4;
inline constexpr std::size_t kHubDescriptorType = 5;
inline constexpr std::size_t kNumberOfPorts = 6;
inline constexpr std::uint8_t kHubDescriptorTypeValue = 0x29;
// USB_NODE_CONNECTION_INFORMATION.
inline constexpr std::size_t kConnectionInformationSize = 388;
inline constexpr std::size_t kConnectionIndex = 0;
inline constexpr std::size_t kDeviceDescriptor = 4;
inline constexpr std::size_t kCurrentConfigurationValue = 22;
inline constexpr std::size_t kLowSpeed = 23;
inline constexpr std::size_t kDeviceIsHub = 24;
inline constexpr std::size_t kDeviceAddress = 25;
inline constexpr std::size_t kNumberOfOpenPipes = 27;
inline constexpr std::size_t kConnectionStatus = 31;
inline constexpr std::size_t kPipeList = 35;
// USB_NODE_CONNECTION_NAME: ConnectionIndex, ActualLength, the name.
inline constexpr std::size_t kConnectionNameSize = 520;
inline constexpr std::size_t kConnectionNameLength = 4;
inline constexpr std::size_t kConnectionName = 8;
// USB_DESCRIPTOR_REQUEST: ConnectionIndex, the setup packet, the data.
inline constexpr std::size_t kDescriptorRequestSize = 2060;
inline constexpr std::size_t kBmRequest = 4;
inline constexpr std::size_t kBRequest = 5;
inline constexpr std::size_t kWValue = 6;
inline constexpr std::size_t kWIndex = 8;
inline constexpr std::size_t kWLength = 10;
inline constexpr std::size_t kDescriptorData = 12;
inline constexpr std::uint8_t kRequestDeviceToHost = 0x80;
inline constexpr std::uint8_t kGetDescriptor = 6;
}  // namespace usb_request

// OSVERSIONINFOEXA (156 bytes); OSVERSIONINFOA is its first 148.
namespace os_version {
inline constexpr std::size_t kExtendedSize = 156;
inline constexpr std::size_t kPlainSize = 148;
inline constexpr std::size_t kInfoSize = 0;
inline constexpr std::size_t kMajor = 4;
inline constexpr std::size_t kMinor = 8;
inline constexpr std::size_t kBuild = 12;
inline constexpr std::size_t kPlatformId = 16;
inline constexpr std::size_t kServicePack = 20;
inline constexpr std::size_t kServicePackSize = 128;
inline constexpr std::size_t kServicePackMajor = 148;
inline constexpr std::size_t kServicePackMinor = 150;
inline constexpr std::size_t kSuiteMask = 152;
inline constexpr std::size_t kProductType = 154;
}  // namespace os_version

// RTL_OSVERSIONINFOEXW (284 bytes): the same fields, the service pack text
// in UTF-16LE units.
namespace rtl_os_version {
inline constexpr std::size_t kSize = 284;
inline constexpr std::size_t kInfoSize = 0;
inline constexpr std::size_t kMajor = 4;
inline constexpr std::size_t kMinor = 8;
inline constexpr std::size_t kBuild = 12;
inline constexpr std::size_t kPlatformId = 16;
inline constexpr std::size_t kServicePack = 20;
inline constexpr std::size_t kServicePackUnits = 128;
inline constexpr std::size_t kSuiteMask = 280;
inline constexpr std::size_t kProductType = 282;
}  // namespace rtl_os_version

}  // namespace zentrova::platform::windows
