/*
 * Picks the USB drive of a machine file and gathers what the gadget shows for it. FindServedDrive
 * takes the first drive on the USB bus, ParentOf finds the USB instance ID above its disk
 * interface, and ParseParent splits that ID into VID, PID and serial. IdentityOf looks for a
 * device with those three values in each host controller's hub tree and copies its descriptors and
 * strings. MediumOf adds the physical drive's medium.
 */
#include "served_drive.h"

#include <stdexcept>

#include "platform/byte_order.h"
#include "platform/sim/served_usb.h"
#include "platform/storage_descriptor.h"
#include "platform/usb_descriptor_layout.h"
#include "platform/usb_device_descriptor.h"

namespace zentrova::vm {

namespace {

namespace sim = platform::sim;

// "USB\VID_090C&PID_1000\AA00000000000489"
constexpr std::string_view kUsbPrefix = "USB\\VID_";
constexpr std::string_view kPidMark = "&PID_";
constexpr std::size_t kHexDigits = 4;
constexpr std::uint32_t kDeviceTypeDisk = 7;  // FILE_DEVICE_DISK

namespace ud = platform::usb_descriptor;
namespace cd = platform::usb_descriptor::configuration;

struct ParentId {
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  std::string serial;
};

// Offsets are fixed: the VID digits sit at 8, the PID digits at 17 (8 + 4 + 5) and the serial at
// 22, after one separator character that is not checked. An ID shorter than 22 characters, or one
// without "&PID_" right after the VID, gives nothing.
std::optional<ParentId> ParseParent(const std::string& id) {
  if (!id.starts_with(kUsbPrefix)) return std::nullopt;
  const std::size_t vidAt = kUsbPrefix.size();
  const std::size_t pidAt = vidAt + kHexDigits + kPidMark.size();
  const std::size_t serialAt = pidAt + kHexDigits + 1;
  if (id.size() < serialAt || id.compare(vidAt + kHexDigits, kPidMark.size(), kPidMark) != 0)
    return std::nullopt;
  ParentId p;
  p.vid = static_cast<std::uint16_t>(std::stoul(id.substr(vidAt, kHexDigits), nullptr, 16));
  p.pid = static_cast<std::uint16_t>(std::stoul(id.substr(pidAt, kHexDigits), nullptr, 16));
  p.serial = id.substr(serialAt);
  return p;
}

// ASCII of a UTF-16LE string descriptor (other characters as '?').
std::string StringOf(const sim::UsbDevice& device, std::uint8_t index) {
  const auto bytes = sim::StringDescriptorBytes(device, index);
  // String index 0 means there is no string, so it gives empty text, as a missing descriptor does.
  if (index == 0 || !bytes) return {};
  std::string text;
  // Reads 16-bit little-endian units after the header; an odd trailing byte is dropped because a
  // unit needs both of its bytes.
  for (std::size_t i = ud::kHeader; i + 1 < bytes->size(); i += 2) {
    const unsigned unit = platform::ReadLe16(*bytes, i);
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return text;
}

// Declared here because FindInPort and FindInHub call each other to walk nested hubs.
const sim::UsbDevice* FindInHub(const sim::Hub& hub, const ParentId& parent);

// A port's own device is tried before the hub behind it, so the first match in port order wins.
const sim::UsbDevice* FindInPort(const sim::Port& port, const ParentId& parent) {
  if (port.device) {
    const auto d = platform::ParseDeviceDescriptor(sim::DeviceDescriptorBytes(*port.device));
    if (d.idVendor == parent.vid && d.idProduct == parent.pid &&
        StringOf(*port.device, d.iSerialNumber) == parent.serial) {
      return &*port.device;
    }
  }
  return port.hub ? FindInHub(*port.hub, parent) : nullptr;
}

const sim::UsbDevice* FindInHub(const sim::Hub& hub, const ParentId& parent) {
  for (const sim::Port& port : hub.ports) {
    if (const auto* found = FindInPort(port, parent)) return found;
  }
  return nullptr;
}

// Starts from the instance ID's values, so a device missing from the tree still has its VID, PID
// and serial, with bcdUsb 0x0200 and 100 mA kept from the defaults. Only the first host controller
// that holds a match is read.
UsbIdentity IdentityOf(const sim::UsbTree& tree, const ParentId& parent) {
  UsbIdentity identity;
  identity.idVendor = parent.vid;
  identity.idProduct = parent.pid;
  identity.serial = parent.serial;
  for (const sim::HostController& hc : tree.hostControllers) {
    const sim::UsbDevice* device = hc.rootHub ? FindInHub(*hc.rootHub, parent) : nullptr;
    if (!device) continue;
    const auto d = platform::ParseDeviceDescriptor(sim::DeviceDescriptorBytes(*device));
    identity.bcdUsb = d.bcdUSB;
    identity.bcdDevice = d.bcdDevice;
    identity.manufacturer = StringOf(*device, d.iManufacturer);
    identity.product = StringOf(*device, d.iProduct);
    const auto configuration = sim::ConfigurationBytes(*device);
    if (configuration && configuration->size() > cd::kMaxPower) {
      identity.maxPowerMa = (*configuration)[cd::kMaxPower] * cd::kMaxPowerUnitMa;
    }
    break;
  }
  return identity;
}

bool OnUsb(const sim::Drive& drive) {
  return drive.device && drive.descriptor &&
         drive.descriptor->busType == platform::storage_descriptor::kBusUsb;
}

// The parent instance of the drive's disk interface: the interface with
// the drive's disk number, else the first whose parent is a USB device.
std::optional<ParentId> ParentOf(const sim::Sections& machine, const sim::Drive& drive) {
  std::optional<ParentId> any;
  for (const sim::Interface& itf : machine.interfaces) {
    // Only the first parent is parsed, and a number match needs both sides to carry a device
    // number.
    if (itf.parents.empty()) continue;
    const auto parent = ParseParent(itf.parents[0]);
    if (!parent) continue;
    if (drive.deviceNumber && itf.deviceNumber &&
        itf.deviceNumber->deviceNumber == drive.deviceNumber->deviceNumber) {
      return parent;
    }
    if (!any) any = parent;
  }
  return any;
}

std::optional<sim::MediumModel> MediumOf(const sim::Sections& machine, const sim::Drive& drive) {
  // The physical drive is looked up by device number, and that drive's own medium may be empty.
  if (!drive.deviceNumber || drive.deviceNumber->deviceType != kDeviceTypeDisk) return std::nullopt;
  const auto disk = machine.physicalDrives.find(drive.deviceNumber->deviceNumber);
  return disk == machine.physicalDrives.end() ? std::nullopt : disk->second.medium;
}

}  // namespace

ServedDrive FindServedDrive(const sim::Sections& machine) {
  // A USB drive without a parent instance throws rather than falling through to a later drive.
  for (const sim::Drive& drive : machine.drives) {
    if (!OnUsb(drive)) continue;
    const auto parent = ParentOf(machine, drive);
    if (!parent) throw std::runtime_error("the USB drive has no USB device instance");
    return {drive.letter, *drive.device, IdentityOf(machine.usb, *parent),
            MediumOf(machine, drive)};
  }
  throw std::runtime_error("the machine has no USB drive with a device");
}

}  // namespace zentrova::vm
