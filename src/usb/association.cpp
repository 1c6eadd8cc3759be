/*
 * Matches a drive's device number to a CD-ROM, floppy or disk interface instance and fills the
 * current row of the drive table from that instance and its parents. AssociateDrive reads the
 * device number (or falls back to the scan's number), picks the interface class with
 * AssociationClass, and finds the instance whose type and number both match. ReadDiskProperties
 * and ReadParents then write into the row. The serial number is written last, and only when the
 * serial step is on and TakesSerialNumber accepts the disk.
 */
#include "usb/association.h"

#include "core/text.h"
#include "platform/device_type.h"
#include "usb/instance_id.h"
#include "usb/interface_search.h"

namespace zentrova::usb {

namespace {

using platform::DeviceProperty;

// What the association learned about the matching disk.
struct DiskFacts {
  std::string instanceId;
  std::optional<std::uint32_t> removalPolicy;
  bool found = false;  // the device description could be read
};

DiskFacts ReadDiskProperties(platform::DeviceTree& tree, const std::string& id, core::Row& row) {
  // The removal policy stays empty when it cannot be read, and TakesSerialNumber then refuses the
  // serial number.
  DiskFacts disk{.instanceId = id, .removalPolicy = tree.RemovalPolicy(id)};
  if (auto cls = TextProperty(tree, id, DeviceProperty::kClass)) row[core::DeviceClass] = *cls;
  if (auto name = TextProperty(tree, id, DeviceProperty::kFriendlyName)) {
    row[core::FriendlyName] = *name;
  }
  // Only the device description sets found; a disk whose class or friendly name was read but whose
  // description was not still counts as not found.
  disk.found = TextProperty(tree, id, DeviceProperty::kDeviceDesc).has_value();
  return disk;
}

// Field 45 and the VID and PID texts from the parent; the grandparent's ID
// replaces the parent's when the parent is not a storage controller.
void ReadParents(platform::DeviceTree& tree, const std::string& id, core::Row& row,
                 const core::Diagnostics& diagnostics) {
  const auto parent = ParentInstanceId(tree, id);
  if (!parent) return;
  row[core::ControllerInstanceId] = *parent;
  const VidPid ids = ParseVidPid(*parent);
  if (ids.vid) row[core::VidText] = *ids.vid;
  if (ids.pid) row[core::PidText] = *ids.pid;
  if (core::Contains(*parent, "VEN_")) return;
  const auto grandparent = ParentInstanceId(tree, *parent);
  if (!grandparent) return;
  diagnostics.Write("    Parent of Parent Device Instance ID: " + *grandparent + "\n");
  // Only the controller ID moves up a level; the VID and PID texts written above keep the parent's
  // values.
  row[core::ControllerInstanceId] = *grandparent;
}

bool TakesSerialNumber(const DiskFacts& disk) {
  return disk.found && disk.removalPolicy &&
         (*disk.removalPolicy == kRemovalExpectOrderly ||
          *disk.removalPolicy == kRemovalExpectSurprise);
}

}  // namespace

std::optional<platform::InterfaceClass> AssociationClass(
    std::uint32_t deviceType, const std::optional<std::uint32_t>& characteristics) {
  if (platform::device_type::IsOptical(deviceType)) {
    return platform::InterfaceClass::kCdrom;
  }
  if (deviceType != platform::device_type::kDisk || !characteristics) return std::nullopt;
  // Example: characteristics 0x5 have bit 0x4 set and give floppy; 0x1 gives disk.
  return (*characteristics & kFloppyDiskette) ? platform::InterfaceClass::kFloppy
                                              : platform::InterfaceClass::kDisk;
}

void AssociateDrive(core::CoreState& state, platform::Platform& platform,
                    platform::Handle queryHandle, std::uint32_t knownNumber,
                    bool serialNumberStep) {
  // When the request fails, only the number comes from the scan, and deviceType keeps the
  // DeviceNumber default.
  const platform::DeviceNumber identity =
      platform.GetDeviceNumber(queryHandle)
          .value_or(platform::DeviceNumber{.deviceNumber = knownNumber});
  std::optional<std::uint32_t> characteristics;
  // Characteristics matter only for disks in AssociationClass, so no other type asks for them.
  if (identity.deviceType == platform::device_type::kDisk) {
    characteristics = platform.DeviceCharacteristics(queryHandle);
  }
  const auto cls = AssociationClass(identity.deviceType, characteristics);
  if (!cls) return;

  const auto id = FindInterfaceInstance(platform, *cls, [&](const platform::DeviceNumber& n) {
    return n.deviceType == identity.deviceType && n.deviceNumber == identity.deviceNumber;
  });
  if (!id) return;
  // The row is taken only after an instance matched, so the early returns leave it untouched.
  core::Row& row = state.table.current();
  const DiskFacts disk = ReadDiskProperties(platform, *id, row);
  ReadParents(platform, *id, row, state.diagnostics);
  // The serial is parsed from the matched disk's own instance ID, not from the parent or
  // grandparent ID.
  if (serialNumberStep && TakesSerialNumber(disk)) {
    row[core::SerialNumber] = ParseSerialNumber(disk.instanceId);
  }
}

}  // namespace zentrova::usb
