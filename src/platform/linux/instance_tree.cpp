/*
 * Builds, from a list of disks, a map from instance ID to node plus a list of disk interfaces,
 * walking each disk up through its USB interface, USB device and hubs, or through its PCI
 * controller. BuildInstanceTree hands each disk to one Builder, which writes into the caller's
 * InstanceTree; parents are added on demand, and a parent whose ID is already present is reused,
 * so a shared hub or controller appears once. Without a usable serial, instances are made up from
 * a hash of the syspath, so they stay the same from one build to the next. Disk order matters:
 * when a second device claims an ID that another syspath already holds, it gets a place-based one.
 */
#include "platform/linux/instance_tree.h"

#include "platform/linux/instance_ids.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::linux_backend {

namespace sd = storage_descriptor;

namespace {

// Depth digits of made-up instances, as the tree levels of the other OS.
constexpr int kPciDepth = 3;
constexpr int kRootHubDepth = 4;
constexpr int kHubChildDepth = 6;
constexpr int kStorageDepth = 7;
constexpr int kAtaDepth = 5;

// Strips leading and trailing spaces only; absent or all-space text gives "".
std::string Trimmed(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto first = text->find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text->substr(first, text->find_last_not_of(' ') - first + 1);
}

std::string LastScsiNumbers(const Disk& disk, char separator) {
  // "h:c:t:l" -> "c.t.l" or the LUN alone.
  if (!disk.scsiDevice) return "0";
  // A SCSI sysname such as "2:0:0:1" (host:channel:target:LUN).
  const std::string& name = disk.scsiDevice->sysname;
  const auto first = name.find(':');
  // With ':' only the LUN is kept, so "2:0:0:1" gives "1"; a name with no ':' comes back whole
  // because npos + 1 wraps to 0.
  if (separator == ':') return name.substr(name.rfind(':') + 1);
  // With another separator the host is dropped: "2:0:0:1" and '.' give "0.0.1".
  std::string rest = first == std::string::npos ? name : name.substr(first + 1);
  for (char& c : rest) c = c == ':' ? separator : c;
  return rest;
}

// A USB device's instance made from its place (hub port): for a device
// without a usable serial number, or with one another device has too.
std::string PlacedUsbInstance(const UsbDeviceInfo& usb) {
  // The port is the text after the last '-' or '.', so sysname "1-1.4" gives "4"; the hash covers
  // the full syspath, so the same port number on two hubs still differs.
  const std::string port = usb.device.sysname.substr(usb.device.sysname.find_last_of("-.") + 1);
  return MadeUpInstance(kHubChildDepth, usb.device.syspath, "0&" + port);
}

class Builder {
 public:
  Builder(DeviceView& view, InstanceTree& tree) : view_(view), tree_(tree) {}

  // Adds the parents first so `parent` holds their ID, then the disk node and its interface entry;
  // a USB disk whose USB device cannot be read is skipped and adds nothing.
  void AddDisk(const Disk& disk) {
    const bool optical = disk.kind == MediaKind::kCdrom;
    std::optional<std::string> parent;
    std::string id;
    std::string friendly;
    const std::string vendor = Trimmed(disk.vendor), model = Trimmed(disk.model);
    if (disk.busType == sd::kBusUsb && disk.usbDevice) {
      const auto usb = ReadUsbDevice(view_, *disk.usbDevice);
      if (!usb) return;
      parent = AddUsbFunction(*usb, disk);
      const std::string lun = LastScsiNumbers(disk, ':');
      const auto serial = UsableSerial(usb->serial);
      // Raw fields go into the ID: IdToken cuts their trailing blanks but turns leading ones into
      // '_'. The trimmed copies serve only the friendly names.
      const auto storId = [&](const std::string& instance) {
        return UsbStorInstanceId(optical, disk.vendor.value_or(""), disk.model.value_or(""),
                                 disk.revision.value_or(""), instance);
      };
      // Place-based fallback from the USB device's syspath and the LUN, used when no serial is
      // usable or the serial-based ID clashes.
      const std::string placed = MadeUpInstance(kStorageDepth, usb->device.syspath, lun);
      // E.g. serial "ABC123" and LUN "0" give the instance "ABC123&0".
      id = storId(serial ? *serial + "&" + lun : placed);
      // Two identical disks with one serial number: the second is told
      // apart by its place, as Windows does.
      if (TakenByAnother(id, disk.device.syspath)) id = storId(placed);
      friendly = Join(vendor, model) + " USB Device";
    } else if (disk.busType == sd::kBusSata || disk.busType == sd::kBusAta ||
               disk.busType == sd::kBusAtapi) {
      parent = AddPci(disk.pciDevice);
      // ATA disks always get a made-up instance from the disk's syspath, with the SCSI numbers
      // after the host, e.g. "5&<hash>&0&0.0.0".
      id = IdeInstanceId(
          optical, disk.model.value_or(""), disk.revision.value_or(""),
          MadeUpInstance(kAtaDepth, disk.device.syspath, "0&" + LastScsiNumbers(disk, '.')));
      friendly = model + " ATA Device";
    } else {
      // Every other bus lands here, including a USB bus type without a usbDevice, and hangs from
      // the PCI controller if there is one.
      parent = AddPci(disk.pciDevice);
      id = ScsiInstanceId(
          optical, disk.vendor.value_or(""), disk.model.value_or(""), disk.revision.value_or(""),
          MadeUpInstance(kAtaDepth, disk.device.syspath, "0&" + LastScsiNumbers(disk, '.')));
      friendly = Join(vendor, model) + (optical ? " SCSI CdRom Device" : " SCSI Disk Device");
    }
    InstanceNode node;
    node.parent = parent;
    node.className = optical ? "CDROM" : "DiskDrive";
    node.deviceDesc = optical ? "CD-ROM Drive" : "Disk drive";
    node.friendlyName = friendly;
    // A USB bus gives surprise removal, otherwise the removable flag gives orderly removal, else
    // none.
    node.removalPolicy = disk.busType == sd::kBusUsb ? kRemovalSurprise
                         : disk.removable            ? kRemovalOrderly
                                                     : kRemovalNone;
    node.syspath = disk.device.syspath;
    // Assignment replaces any node with the same ID; for USB disks a clash with another syspath
    // was already moved aside above.
    tree_.nodes[id] = node;
    const InterfaceClass cls = optical ? InterfaceClass::kCdrom : InterfaceClass::kDisk;
    // The interface path is derived from the final ID, after any clash handling.
    tree_.interfaces.push_back({cls, InterfacePath(id, cls), id, disk.device.syspath});
  }

 private:
  // True only when the ID exists and belongs to a different syspath, so adding the same device
  // again is not a clash.
  bool TakenByAnother(const std::string& id, const std::string& syspath) const {
    const auto it = tree_.nodes.find(id);
    return it != tree_.nodes.end() && it->second.syspath != syspath;
  }

  static std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
  }

  // The USB node that the storage function hangs from: the device, or for
  // a composite device its interface.
  std::optional<std::string> AddUsbFunction(const UsbDeviceInfo& usb, const Disk& disk) {
    const std::string deviceId = AddUsbDevice(usb);
    // A single-interface device, or a disk with no known interface, hangs straight from the device
    // node.
    if (usb.interfaceCount <= 1 || !disk.usbInterface) return deviceId;
    // A missing bInterfaceNumber reads as 0.
    const auto number = HexAttribute(view_, *disk.usbInterface, "bInterfaceNumber").value_or(0);
    const std::string id = UsbInterfaceInstanceId(
        usb.vid, usb.pid, static_cast<std::uint8_t>(number),
        MadeUpInstance(kStorageDepth, disk.usbInterface->syspath, "0&00" + std::to_string(number)));
    // The interface node has parent, class "USB", no friendly name, description "USB Mass Storage
    // Device", no removal policy, and the interface's syspath.
    tree_.nodes[id] = InstanceNode{deviceId,     "USB",
                                   std::nullopt, "USB Mass Storage Device",
                                   std::nullopt, disk.usbInterface->syspath};
    return id;
  }

  std::string AddUsbDevice(const UsbDeviceInfo& usb) {
    std::string id = UsbInstanceIdOf(usb);
    // Reused when the node is this device's own, or when the device is a hub, so a hub whose ID
    // another device holds shares that node instead of being split.
    if (tree_.nodes.contains(id) && (!TakenByAnother(id, usb.device.syspath) || usb.isHub)) {
      return id;
    }
    // A second device with another's serial number gets an instance of its
    // own from its place, as on Windows; else both would be one node, and
    // an eject meant for one would reach the other.
    if (tree_.nodes.contains(id))
      id = UsbDeviceInstanceId(usb.vid, usb.pid, PlacedUsbInstance(usb));
    InstanceNode node;
    node.className = "USB";
    node.deviceDesc = usb.isRootHub ? "USB Root Hub"
                      : usb.isHub   ? "Generic USB Hub"
                                    : "USB Mass Storage Device";
    node.syspath = usb.device.syspath;
    if (usb.isRootHub) {
      // A root hub's parent is its PCI ancestor, added through AddPci.
      node.parent = AddPci(view_.Ancestor(usb.device, "pci"));
    } else if (auto up = view_.Parent(usb.device); up && up->devtype == "usb_device") {
      if (auto hub = ReadUsbDevice(view_, *up)) node.parent = AddUsbDevice(*hub);
    }
    // Stored after the recursion, so every hub above is already in the tree.
    tree_.nodes[id] = node;
    return id;
  }

  // No controller means no parent; missing sysfs attributes read as 0.
  std::optional<std::string> AddPci(const std::optional<SysDevice>& pci) {
    if (!pci) return std::nullopt;
    PciIds ids;
    ids.vendor = static_cast<std::uint16_t>(HexAttribute(view_, *pci, "vendor").value_or(0));
    ids.device = static_cast<std::uint16_t>(HexAttribute(view_, *pci, "device").value_or(0));
    ids.subsystemVendor =
        static_cast<std::uint16_t>(HexAttribute(view_, *pci, "subsystem_vendor").value_or(0));
    ids.subsystemDevice =
        static_cast<std::uint16_t>(HexAttribute(view_, *pci, "subsystem_device").value_or(0));
    ids.revision = static_cast<std::uint8_t>(HexAttribute(view_, *pci, "revision").value_or(0));
    // An address that does not parse gives device/function 0.
    const auto devfn = PciDeviceFunction(pci->sysname).value_or(0);
    char last[3];
    // E.g. 0xFA gives "FA", so the instance reads "3&<hash>&0&FA".
    std::snprintf(last, sizeof last, "%02X", devfn);
    const std::string id =
        PciInstanceId(ids, MadeUpInstance(kPciDepth, pci->syspath, std::string("0&") + last));
    // The first add wins; later disks on the same controller reuse the node.
    if (!tree_.nodes.contains(id)) {
      tree_.nodes[id] = InstanceNode{std::nullopt,         "hdc",        std::nullopt,
                                     "Storage controller", std::nullopt, pci->syspath};
    }
    return id;
  }

  DeviceView& view_;
  InstanceTree& tree_;
};

}  // namespace

// A root hub's instance is "4&<hash>&0"; any other device uses its usable serial or its place.
// This does no clash check; AddUsbDevice does that.
std::string UsbInstanceIdOf(const UsbDeviceInfo& usb) {
  if (usb.isRootHub) {
    return RootHubInstanceId(usb.bcdUsb, MadeUpInstance(kRootHubDepth, usb.device.syspath, "0"));
  }
  const auto serial = UsableSerial(usb.serial);
  return UsbDeviceInstanceId(usb.vid, usb.pid, serial ? *serial : PlacedUsbInstance(usb));
}

// Each call builds a fresh tree; disks are added in the order given, which decides who keeps a
// shared ID.
InstanceTree BuildInstanceTree(DeviceView& view, const std::vector<Disk>& disks) {
  InstanceTree tree;
  Builder builder(view, tree);
  for (const Disk& disk : disks) builder.AddDisk(disk);
  return tree;
}

}  // namespace zentrova::platform::linux_backend
