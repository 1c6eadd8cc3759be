// The emulated Windows: DeviceIoControl on its native layouts, and the
// volume query of ntdll.

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/device_type.h"
#include "platform/request_blocks.h"
#include "platform/usb_descriptor_layout.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/native_requests.h"
#include "platform/windows/nvme_query.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/win32_errors.h"

namespace zentrova::platform::windows {

namespace ur = usb_request;

namespace {

// Writes v least significant byte first into b[at] through b[at + 7], so the caller must make sure
// eight bytes fit there; for example, v = 0x0102 gives 02 01 followed by six zeros.
void WriteLe64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DISK_GEOMETRY at `at`.
void WriteGeometry(std::span<std::uint8_t> out, std::size_t at, const DiskGeometry& g) {
  // Cylinders is written as a 64-bit field and the other four fields as 32-bit fields, each at its
  // disk_geometry offset counted from at, so the same writer serves a bare DISK_GEOMETRY (at = 0)
  // and the one embedded in the extended geometry.
  WriteLe64(out, at + disk_geometry::kCylinders, static_cast<std::uint64_t>(g.cylinders));
  WriteLe32(out, at + disk_geometry::kMediaType, g.mediaType);
  WriteLe32(out, at + disk_geometry::kTracksPerCylinder, g.tracksPerCylinder);
  WriteLe32(out, at + disk_geometry::kSectorsPerTrack, g.sectorsPerTrack);
  WriteLe32(out, at + disk_geometry::kBytesPerSector, g.bytesPerSector);
}

// Stores the count only when the caller gave a place for it and always reports success, so each
// successful case can end with `return Returns(...)`.
bool Returns(std::uint32_t* bytesReturned, std::size_t n) {
  if (bytesReturned) *bytesReturned = static_cast<std::uint32_t>(n);
  return true;
}

// The caller's data buffer, as the kernel reaches it through the address
// in the request.
std::span<std::uint8_t> DataBuffer(std::uint64_t address, std::uint32_t length) {
  // A zero address or zero length gives an empty span, so a request without data reaches the
  // machine with no buffer rather than a null pointer with a length.
  if (address == 0 || length == 0) return {};
  // The address is turned straight into a pointer in this process, so the machine reads and writes
  // the caller's own memory for the transfer.
  return {reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address)), length};
}

// A control code's required access (CTL_CODE's bits 14 and 15): the
// handle must have been opened for reading, for writing, or both.
constexpr unsigned kRequiredAccessShift = 14;
// Bit values of the two-bit access field: 1 asks for reading, 2 for writing, and 3 for both.
constexpr std::uint32_t kFileReadAccess = 1;
constexpr std::uint32_t kFileWriteAccess = 2;

// Whether a handle opened with `desiredAccess` may send `code`, as the I/O
// manager checks it before any driver sees the request.
bool AccessGranted(std::uint32_t desiredAccess, std::uint32_t code) {
  // Example: a code with bits 14 and 15 both set gives required = 3, so the handle needs both
  // kGenericRead and kGenericWrite; a code with both bits clear passes on any handle, even one
  // opened with no access.
  const std::uint32_t required = (code >> kRequiredAccessShift) & 3;
  if ((required & kFileReadAccess) && !(desiredAccess & kGenericRead)) return false;
  return !(required & kFileWriteAccess) || (desiredAccess & kGenericWrite);
}

}  // namespace

// An injected failure of this request, if any.
std::optional<std::uint32_t> EmulatedWindows::Injected(const Object& object, std::uint32_t code) {
  // The lock guards the shared counters requests_ and ioctls_, which every matching request
  // increments here.
  std::lock_guard lock(mutex_);
  for (const HubDisconnect& gone : faults_.disconnectingHubs) {
    // The fault's hub name is lowered before comparing, so object.hub is matched as a lower-case
    // name; every request on any handle of that hub counts, whatever its code.
    if (ToAsciiLower(gone.name) != object.hub) continue;
    // Post-increment: with afterRequests = 2, the first two requests pass and the third and all
    // later ones fail; the hub check runs first, so its error wins over an ioctl fault and that
    // request does not advance the ioctl counters.
    if (requests_[object.hub]++ >= gone.afterRequests) return error::kDeviceNotConnected;
  }
  for (const IoctlFault& fault : faults_.failingIoctls) {
    // Because of the &&, only requests with the fault's code advance its counter; with afterOk = 0
    // the very first such request already fails with the fault's error.
    if (fault.code == code && ioctls_[code]++ >= fault.afterOk) return fault.error;
  }
  return std::nullopt;
}

// Passes 0 as the time-out; in the code shown, the time-out only reaches the NVMe protocol query,
// as its command's timeoutMs.
bool EmulatedWindows::DeviceIoControl(WinHandle handle, std::uint32_t code,
                                      std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                      std::uint32_t* bytesReturned) {
  return Control(handle, code, in, out, bytesReturned, 0);
}

// Same path as DeviceIoControl, but the caller's time-out is passed on to the protocol query.
bool EmulatedWindows::DeviceIoControlWithin(WinHandle handle, std::uint32_t code,
                                            std::span<const std::uint8_t> in,
                                            std::span<std::uint8_t> out,
                                            std::uint32_t* bytesReturned, std::uint32_t timeoutMs) {
  return Control(handle, code, in, out, bytesReturned, timeoutMs);
}

bool EmulatedWindows::Control(WinHandle handle, std::uint32_t code,
                              std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                              std::uint32_t* bytesReturned, std::uint32_t timeoutMs) {
  const std::optional<Object> object = Find(handle, Object::Kind::kFile);
  // A storage property query whose input parses as an NVMe query is taken apart from every other
  // storage query, which goes through Dispatch instead.
  const bool protocolQuery = code == ioctl::kStorageQueryProperty && ReadQuery(in);
  if (!object && protocolQuery) {
    // Recorded by the machine as a command on no handle, as a
    // pass-through request is.
    std::vector<std::uint8_t> scratch(out.size());
    // The machine writes into scratch, a buffer of out's size, and its result is dropped, so the
    // caller's buffer is untouched and Unknown then fails the call with kInvalidHandle.
    ProtocolQuery(kInvalidHandle, std::vector<std::uint8_t>(in.begin(), in.end()), scratch, nullptr,
                  timeoutMs);
  }
  if (!object) return Unknown(code, in, out);
  // The checks run in this order: access rights first, so a handle without the rights fails with
  // access denied before any injected fault counter moves; then the injected faults; then the
  // protocol-query fault, which touches only the NVMe query.
  if (!AccessGranted(object->desiredAccess, code)) return Fail(error::kAccessDenied);
  if (const auto error = Injected(*object, code)) return Fail(*error);
  if (protocolQuery && faults_.protocolQueryError) return Fail(*faults_.protocolQueryError);
  // The input may be the output's bytes: it is read in full first.
  const std::vector<std::uint8_t> request(in.begin(), in.end());
  // The query goes to the machine on the inner handle, carrying the caller's time-out.
  if (protocolQuery) return ProtocolQuery(object->inner, request, out, bytesReturned, timeoutMs);
  return Dispatch(*object, code, request, out, bytesReturned);
}

bool EmulatedWindows::Dispatch(const Object& object, std::uint32_t code,
                               std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                               std::uint32_t* bytesReturned) {
  // inner is the machine's handle beneath this Windows handle; every machine call below uses it.
  const Handle h = object.inner;
  switch (code) {
    case ioctl::kScsiPassThroughDirect:
    case ioctl::kAtaPassThroughDirect:
      return PassThrough(h, code, in, out, bytesReturned);
    case ioctl::kStorageQueryProperty: {
      // Only the standard query of the device property is served here; an input too short or
      // asking for another property or query type fails with kInvalidParameter.
      if (in.size() < property_query::kSize ||
          ReadLe32(in, property_query::kPropertyId) != property_query::kStorageDeviceProperty ||
          ReadLe32(in, property_query::kQueryType) != property_query::kPropertyStandardQuery) {
        return Fail(error::kInvalidParameter);
      }
      const auto descriptor = machine_.StorageDescriptor(h);
      if (!descriptor) return Fail(error::kInvalidFunction);
      // A descriptor longer than out is cut without an error, and bytesReturned tells how much was
      // copied.
      const std::size_t n = std::min(descriptor->size(), out.size());
      std::copy_n(descriptor->begin(), n, out.begin());
      return Returns(bytesReturned, n);
    }
    case ioctl::kStorageGetDeviceNumber: {
      const auto number = machine_.GetDeviceNumber(h);
      // The machine is asked before the buffer is checked, so a handle without a device number
      // fails with kInvalidFunction even when the buffer is too small.
      if (!number) return Fail(error::kInvalidFunction);
      if (out.size() < device_number::kSize) return Fail(error::kInsufficientBuffer);
      WriteLe32(out, device_number::kDeviceType, number->deviceType);
      WriteLe32(out, device_number::kDeviceNumber, number->deviceNumber);
      WriteLe32(out, device_number::kPartitionNumber, number->partitionNumber);
      return Returns(bytesReturned, device_number::kSize);
    }
    case ioctl::kDiskGetDriveGeometry: {
      auto g = machine_.DriveGeometry(h);
      // When the machine has no geometry for the handle, one derived from the object's disk is
      // used instead.
      if (!g && object.disk) g = GeometryOfDisk(*object.disk);
      if (!g) return Fail(error::kInvalidFunction);
      if (out.size() < disk_geometry::kSize) return Fail(error::kInsufficientBuffer);
      WriteGeometry(out, 0, *g);
      return Returns(bytesReturned, disk_geometry::kSize);
    }
    case ioctl::kDiskGetDriveGeometryEx:
      return GeometryEx(h, out, bytesReturned);
    case ioctl::kDiskGetPartitionInfo: {
      const auto p = machine_.PartitionInfo(h);
      if (!p) return Fail(error::kInvalidFunction);
      if (out.size() < partition_info::kSize) return Fail(error::kInsufficientBuffer);
      namespace pi = partition_info;
      // The whole structure is zeroed first, so fields not set below, such as padding, read as
      // zero.
      std::fill_n(out.begin(), pi::kSize, 0);
      WriteLe64(out, pi::kStartingOffset, static_cast<std::uint64_t>(p->startingOffset));
      WriteLe64(out, pi::kPartitionLength, static_cast<std::uint64_t>(p->partitionLength));
      WriteLe32(out, pi::kHiddenSectors, p->hiddenSectors);
      WriteLe32(out, pi::kPartitionNumber, p->partitionNumber);
      out[pi::kPartitionType] = p->partitionType;
      out[pi::kBootIndicator] = p->bootIndicator;
      out[pi::kRecognizedPartition] = p->recognizedPartition;
      out[pi::kRewritePartition] = p->rewritePartition;
      return Returns(bytesReturned, pi::kSize);
    }
    case ioctl::kDiskGetPartitionInfoEx: {
      const auto p = machine_.PartitionInfo(h);
      if (!p) return Fail(error::kInvalidFunction);
      if (out.size() < partition_info_ex::kSize) return Fail(error::kInsufficientBuffer);
      namespace px = partition_info_ex;
      std::fill_n(out.begin(), px::kSize, 0);
      // The partition style is always MBR, and the MBR-specific fields are written inside the
      // union that starts at px::kMbr.
      WriteLe32(out, px::kPartitionStyle, px::kStyleMbr);
      WriteLe64(out, px::kStartingOffset, static_cast<std::uint64_t>(p->startingOffset));
      WriteLe64(out, px::kPartitionLength, static_cast<std::uint64_t>(p->partitionLength));
      WriteLe32(out, px::kPartitionNumber, p->partitionNumber);
      out[px::kRewritePartition] = p->rewritePartition;
      out[px::kMbr + px::kMbrPartitionType] = p->partitionType;
      out[px::kMbr + px::kMbrBootIndicator] = p->bootIndicator;
      out[px::kMbr + px::kMbrRecognizedPartition] = p->recognizedPartition;
      WriteLe32(out, px::kMbr + px::kMbrHiddenSectors, p->hiddenSectors);
      return Returns(bytesReturned, px::kSize);
    }
    default:
      // Any code not listed above is tried as a USB request, which fails codes it does not know
      // with kInvalidFunction.
      return UsbRequest(object, code, in, out, bytesReturned);
  }
}

// A request on a handle that is not open fails. A pass-through request
// still reaches the machine (on no handle), so that the machine's command
// trace holds every request the program made, as it does without Windows
// in between.
bool EmulatedWindows::Unknown(std::uint32_t code, std::span<const std::uint8_t> in,
                              std::span<std::uint8_t> out) {
  // Only the two pass-through codes reach the machine; their output lands in scratch, so out and
  // the returned byte count are left untouched.
  if (code == ioctl::kScsiPassThroughDirect || code == ioctl::kAtaPassThroughDirect) {
    const std::vector<std::uint8_t> request(in.begin(), in.end());
    std::vector<std::uint8_t> scratch(out.size());
    PassThrough(kInvalidHandle, code, request, scratch, nullptr);
  }
  return Fail(error::kInvalidHandle);
}

// The native request becomes the machine's 32-bit block, and what the
// device left in the block goes back into the native request.
bool EmulatedWindows::GeometryEx(Handle h, std::span<std::uint8_t> out,
                                 std::uint32_t* bytesReturned) {
  namespace gx = disk_geometry_ex;
  // The disk length is required, but the geometry is not: without one, the geometry part stays
  // zero from the fill below.
  const auto size = machine_.DiskLengthBytes(h);
  if (!size) return Fail(error::kInvalidFunction);
  if (out.size() < gx::kDataOffset) return Fail(error::kInsufficientBuffer);
  std::fill_n(out.begin(), gx::kDataOffset, 0);
  if (const auto g = machine_.DriveGeometry(h)) WriteGeometry(out, gx::kGeometry, *g);
  WriteLe64(out, gx::kDiskSize, *size);
  // Only the bytes before kDataOffset are written and counted; whatever follows in out is left as
  // it was.
  return Returns(bytesReturned, gx::kDataOffset);
}

bool EmulatedWindows::PassThrough(Handle h, std::uint32_t code, std::span<const std::uint8_t> in,
                                  std::span<std::uint8_t> out, std::uint32_t* bytesReturned) {
  const bool scsi = code == ioctl::kScsiPassThroughDirect;
  const std::size_t size = scsi ? native_scsi::kSize : native_ata::kSize;
  // Both buffers must hold at least the fixed native structure; only that many bytes of the input
  // are copied, so anything past it is ignored.
  if (in.size() < size || out.size() < size) return Fail(error::kInvalidParameter);
  std::vector<std::uint8_t> native(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
  PassThroughResult result;
  if (scsi) {
    const ScsiRequestFields fields = ScsiFieldsOfNative(native);
    std::array<std::uint8_t, scsi_block::kSize> block{};
    BlockOfNativeScsi(native, block);
    // The native structure is turned into the machine's block, and the data buffer comes from the
    // address and transfer length inside the caller's request.
    result = machine_.ScsiPassThrough(h, block,
                                      DataBuffer(ScsiBufferAddress(native), fields.transferLength));
    // The device's outcome goes back into the native copy only on success; on failure out is never
    // written.
    if (result) WriteNativeScsiOutcome(block, native);
  } else {
    const AtaRequestFields fields = AtaFieldsOfNative(native);
    std::array<std::uint8_t, ata_block::kSize> block{};
    BlockOfNativeAta(native, block);
    result = machine_.AtaPassThrough(h, block,
                                     DataBuffer(AtaBufferAddress(native), fields.transferLength));
    if (result) WriteNativeAtaOutcome(block, native);
  }
  // The machine's reason for the failure is mapped to a Win32 error for GetLastError.
  if (!result) return Fail(ErrorOfReason(result.reason));
  std::copy(native.begin(), native.end(), out.begin());
  return Returns(bytesReturned, size);
}

bool EmulatedWindows::UsbRequest(const Object& object, std::uint32_t code,
                                 std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                 std::uint32_t* bytesReturned) {
  const Handle h = object.inner;
  // Writes the text as UTF-16LE at nameAt and puts nameAt plus WriteUtf16Le's count into the
  // length field; bytesReturned is capped at out's size, so a short buffer still succeeds while
  // carrying the computed total.
  const auto name = [&](std::optional<std::string> text, std::size_t lengthAt, std::size_t nameAt) {
    if (!text) return Fail(error::kInvalidFunction);
    const std::size_t needed = nameAt + WriteUtf16Le(out, nameAt, *text);
    // ActualLength counts the whole structure.
    WriteLe32(out, lengthAt, static_cast<std::uint32_t>(needed));
    return Returns(bytesReturned, std::min(needed, out.size()));
  };
  // The connection index is read from the input's first field; an input shorter than 4 bytes asks
  // for port 0.
  const auto port = [&in]() { return in.size() >= 4 ? ReadLe32(in, ur::kConnectionIndex) : 0; };
  switch (code) {
    case ioctl::kGetHcdDriverKeyName:
      if (!object.hostController || out.size() < ur::kName) return Fail(error::kInvalidFunction);
      return name(machine_.HcdDriverKeyName(h), ur::kActualLength, ur::kName);
    case ioctl::kUsbGetRootHubName:  // also kUsbGetNodeInformation, on a hub
      // The handle's kind picks the meaning of the shared code: a host controller gets its root
      // hub's name, and a hub gets node information.
      if (object.hostController) {
        if (out.size() < ur::kName) return Fail(error::kInvalidFunction);
        return name(machine_.RootHubName(h), ur::kActualLength, ur::kName);
      } else {
        const auto ports = machine_.HubPortCount(h);
        if (!ports) return Fail(error::kInvalidFunction);
        if (out.size() < ur::kNodeInformationSize) return Fail(error::kInsufficientBuffer);
        std::fill_n(out.begin(), ur::kNodeInformationSize, 0);
        // Only the descriptor type and the port count are set; every other byte of the node
        // information stays zero.
        out[ur::kHubDescriptorType] = ur::kHubDescriptorTypeValue;
        out[ur::kNumberOfPorts] = *ports;
        return Returns(bytesReturned, ur::kNodeInformationSize);
      }
    case ioctl::kUsbGetNodeConnectionInformation: {
      // The bytes before kDeviceDescriptor are left as they were; from there to the end of out
      // everything is zeroed, and bytesReturned stops at kPipeList, so no pipe list is reported.
      if (out.size() < ur::kPipeList) return Fail(error::kInsufficientBuffer);
      const auto connection = machine_.NodeConnection(h, port());
      if (!connection) return Fail(error::kInvalidParameter);
      std::fill(out.begin() + ur::kDeviceDescriptor, out.end(), 0);
      const std::size_t n =
          std::min(connection->deviceDescriptor.size(), usb_descriptor::device::kSize);
      std::copy_n(connection->deviceDescriptor.begin(), n, out.begin() + ur::kDeviceDescriptor);
      out[ur::kDeviceIsHub] = connection->deviceIsHub ? 1 : 0;
      WriteLe32(out, ur::kConnectionStatus, connection->connectionStatus);
      return Returns(bytesReturned, ur::kPipeList);
    }
    case ioctl::kUsbGetNodeConnectionName:
      if (out.size() < ur::kConnectionName) return Fail(error::kInsufficientBuffer);
      return name(machine_.NodeConnectionName(h, port()), ur::kConnectionNameLength,
                  ur::kConnectionName);
    case ioctl::kUsbGetDescriptorFromNodeConnection: {
      // Both buffers must hold the request header up to kDescriptorData; the descriptor bytes
      // follow it, cut to whatever room out has left.
      if (in.size() < ur::kDescriptorData || out.size() < ur::kDescriptorData) {
        return Fail(error::kInvalidParameter);
      }
      const auto bytes =
          machine_.DescriptorFromNode(h, port(), ReadLe16(in, ur::kWValue),
                                      ReadLe16(in, ur::kWIndex), ReadLe16(in, ur::kWLength));
      if (!bytes) return Fail(error::kGenFailure);
      const std::size_t n = std::min(bytes->size(), out.size() - ur::kDescriptorData);
      std::copy_n(bytes->begin(), n, out.begin() + ur::kDescriptorData);
      // Example: out with 4 bytes past the header and an 18-byte descriptor copies 4 bytes and
      // returns kDescriptorData + 4.
      return Returns(bytesReturned, ur::kDescriptorData + n);
    }
    default:
      return Fail(error::kInvalidFunction);
  }
}

std::int32_t EmulatedWindows::NtQueryVolumeInformationFile(WinHandle handle,
                                                           std::span<std::uint8_t> info,
                                                           std::uint32_t informationClass) {
  // The result is an NTSTATUS value and no thread error is set; the fault is checked first, so
  // even an unsupported class reports that the procedure is missing.
  if (faults_.noVolumeQuery) return kStatusProcedureNotFound;
  if (informationClass != kFileFsDeviceInformation || info.size() < fs_device_info::kSize) {
    return kStatusInvalidInfoClass;
  }
  const std::optional<Object> object = Find(handle, Object::Kind::kFile);
  if (!object) return kStatusInvalidHandle;
  const auto characteristics = machine_.DeviceCharacteristics(object->inner);
  if (!characteristics) return kStatusInvalidDeviceRequest;
  // The device type is always reported as a disk; only the characteristics come from the machine.
  WriteLe32(info, fs_device_info::kDeviceType, device_type::kDisk);
  WriteLe32(info, fs_device_info::kCharacteristics, *characteristics);
  return kStatusSuccess;
}

}  // namespace zentrova::platform::windows
