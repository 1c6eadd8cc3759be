// The emulated Windows: the NVMe driver's protocol-specific query, the PCI
// functions' link properties and the files beside the program (pci.ids,
// drivedb.h).

#include <algorithm>
#include <array>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/pci_ids.h"
#include "platform/windows/emulated_windows.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/nvme_query.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/win32_errors.h"

namespace zentrova::platform::windows {

namespace {

// Each of the two link properties answers with this many bytes.
constexpr std::size_t kPropertyBytes = 4;  // a DEVPROP_TYPE_UINT32
// The loop counter is 32-bit so that the last vendor id, 0xFFFF, is asked and the loop still ends;
// a 16-bit counter would wrap and never finish.
constexpr std::uint32_t kLastVendorId = 0xFFFF;

}  // namespace

// The driver sends the command the query stands for; a command the
// controller answers with an error status fails the request.
bool EmulatedWindows::ProtocolQuery(Handle inner, std::span<const std::uint8_t> in,
                                    std::span<std::uint8_t> out, std::uint32_t* bytesReturned,
                                    std::uint32_t timeoutMs) {
  const std::optional<NvmeQuery> query = ReadQuery(in);
  std::optional<NvmeAdminCommand> command = query ? CommandOfQuery(*query) : std::nullopt;
  // An input that does not parse as a query, or a query with no matching admin command, fails with
  // kInvalidParameter.
  if (!command) return Fail(error::kInvalidParameter);
  // This fault catches only log pages asked through the device's property; the same log page asked
  // through the adapter's property goes on to the machine.
  if (faults_.deviceLogQueryError && query->propertyId == protocol_query::kDeviceProperty &&
      query->dataType == protocol_query::kNvmeDataTypeLogPage) {
    return Fail(*faults_.deviceLogQueryError);
  }
  // out must hold the whole query buffer before any command is sent, so a short buffer never
  // reaches the device.
  if (out.size() < QueryBuffer(*query).size()) return Fail(error::kInsufficientBuffer);
  command->timeoutMs = timeoutMs;
  const std::span<std::uint8_t> data = DataOfAnswer(out, *query);
  // The answer's data area is zeroed first, so bytes the device does not write read as zero.
  std::fill(data.begin(), data.end(), 0);
  NvmeCompletion completion;
  const PassThroughResult result = machine_.NvmeAdmin(inner, *command, completion, data);
  if (!result) return Fail(ErrorOfReason(result.reason));
  // A command the transport delivered but the controller completed with a non-zero status fails
  // with kIoDevice.
  if (completion.status != 0) return Fail(error::kIoDevice);
  if (bytesReturned) {
    *bytesReturned = static_cast<std::uint32_t>(WriteAnswer(out, *query, completion.result));
  } else {
    WriteAnswer(out, *query, completion.result);
  }
  return true;
}

// The machine's link of the drive of that device number, through any
// handle the drive opens.
std::optional<PcieLink> EmulatedWindows::DriveLink(const DeviceNumber& number) {
  for (const std::string& root : machine_.LogicalDriveStrings()) {
    // For a root such as "C:\", the volume name is "\\.\C:".
    const std::string volume = "\\\\.\\" + root.substr(0, 2);
    // The first access mode that opens the volume is the only one used: the break after it means a
    // volume whose number does not match moves the search to the next drive.
    for (const Access access : {Access::kQuery, Access::kNone, Access::kReadWrite}) {
      const Handle h = machine_.Open(volume, access);
      if (h == kInvalidHandle) continue;
      const std::optional<DeviceNumber> found = machine_.GetDeviceNumber(h);
      const std::optional<PcieLink> link = machine_.ControllerLink(h);
      machine_.Close(h);
      if (found && found->deviceType == number.deviceType &&
          found->deviceNumber == number.deviceNumber && link) {
        return link;
      }
      break;
    }
  }
  return std::nullopt;
}

std::optional<PcieLink> EmulatedWindows::LinkOfController(const std::string& controllerId) {
  for (const std::string& path : machine_.PresentInterfaces(InterfaceClass::kDisk)) {
    const std::optional<std::string> disk = machine_.InterfaceInstanceId(path);
    const std::optional<std::string> parent = disk ? machine_.Parent(*disk) : std::nullopt;
    // Only disk interfaces whose parent device instance matches controllerId, compared without
    // case, are considered.
    if (!parent || !EqualsIgnoringAsciiCase(*parent, controllerId)) continue;
    const Handle h = machine_.Open(path, Access::kNone);
    const std::optional<DeviceNumber> number = machine_.GetDeviceNumber(h);
    machine_.Close(h);
    if (!number) continue;
    if (const auto link = DriveLink(*number)) return link;
  }
  return std::nullopt;
}

std::uint32_t EmulatedWindows::CM_Get_DevNode_PropertyW(DevInst devInst, const DevPropKey& key,
                                                        std::uint32_t* propertyType,
                                                        std::span<std::uint8_t> buffer,
                                                        std::uint32_t* size, std::uint32_t flags) {
  (void)flags;
  const std::optional<std::string> id = IdOf(devInst);
  if (!id) return cr::kNoSuchDevnode;
  const bool speed = key == kDevpkeyPciCurrentLinkSpeed;
  // Only the current link speed and width are served, size must be given, and the fault hides both
  // of them with kNoSuchValue.
  if (!size || (!speed && key != kDevpkeyPciCurrentLinkWidth) || faults_.noLinkProperties) {
    return cr::kNoSuchValue;
  }
  const std::optional<PcieLink> link = LinkOfController(*id);
  // The link is looked up before the size check, so a controller without a link reports
  // kNoSuchValue even to a call that only asks for the size.
  if (!link) return cr::kNoSuchValue;
  if (*size < kPropertyBytes || buffer.size() < kPropertyBytes) {
    *size = kPropertyBytes;
    // The two-call pattern: a call with a too-small size or buffer gets kBufferSmall and the
    // needed size of 4 bytes.
    return cr::kBufferSmall;
  }
  // The speed property answers with the link's generation, and the width property with its lane
  // count.
  WriteLe32(buffer, 0, speed ? link->generation : link->width);
  if (propertyType) *propertyType = kDevpropTypeUint32;
  *size = kPropertyBytes;
  return cr::kSuccess;
}

std::uint32_t EmulatedWindows::GetModuleFileNameA(std::span<char> path) {
  const std::string program = kProgramPath;
  // An empty buffer returns 0 and nothing is written.
  if (path.empty()) return 0;
  // Example: a 20-character path and a 10-byte buffer copy 9 characters plus the NUL and return
  // 10; a path that fits returns its length without the NUL.
  const std::size_t n = std::min(program.size(), path.size() - 1);
  std::copy_n(program.begin(), n, path.begin());
  path[n] = '\0';
  // A path cut short: the buffer's size, as Windows gives it.
  return n < program.size() ? static_cast<std::uint32_t>(path.size())
                            : static_cast<std::uint32_t>(n);
}

// The pci.ids text is built from every vendor name the machine knows; a machine with none makes
// the file missing.
WinHandle EmulatedWindows::OpenPciIds() {
  std::map<std::uint16_t, std::string> vendors;
  for (std::uint32_t id = 0; id <= kLastVendorId; ++id) {
    if (auto name = machine_.PciVendorName(static_cast<std::uint16_t>(id))) {
      vendors.emplace(static_cast<std::uint16_t>(id), std::move(*name));
    }
  }
  if (vendors.empty()) {
    Fail(error::kFileNotFound);
    return kInvalidWinHandle;
  }
  Object object;
  object.kind = Object::Kind::kDataFile;
  object.path = kPciIdsPath;
  object.body = PciIdsText(vendors);
  return Add(std::move(object));
}

// The drive database is served only when the machine has its text; otherwise opening it fails with
// kFileNotFound.
WinHandle EmulatedWindows::OpenDriveDatabase() {
  std::optional<std::string> text = machine_.DriveDatabaseText();
  if (!text) {
    Fail(error::kFileNotFound);
    return kInvalidWinHandle;
  }
  Object object;
  object.kind = Object::Kind::kDataFile;
  object.path = kDriveDatabasePath;
  object.body = std::move(*text);
  return Add(std::move(object));
}

bool EmulatedWindows::ReadFile(WinHandle handle, std::span<std::uint8_t> buffer,
                               std::uint32_t* bytesRead) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(handle);
  // Only the data files opened above can be read here; any other handle fails with kInvalidHandle.
  if (it == objects_.end() || it->second->kind != Object::Kind::kDataFile) {
    lastError_[std::this_thread::get_id()] = error::kInvalidHandle;
    return false;
  }
  Object& file = *it->second;
  // Reading continues from the object's cursor; at the end of the body n is 0, and the call still
  // succeeds with 0 bytes read, which marks the end of the file.
  const std::size_t n = std::min(buffer.size(), file.body.size() - file.bodyRead);
  std::copy_n(file.body.begin() + static_cast<std::ptrdiff_t>(file.bodyRead), n, buffer.begin());
  file.bodyRead += n;
  if (bytesRead) *bytesRead = static_cast<std::uint32_t>(n);
  return true;
}

}  // namespace zentrova::platform::windows
