#pragma once
// The codec section by section (one file each): the reader's checks and
// the writer's form of every section of a machine file.
//
//   codec_machine.cpp     top level, the section list, `set`
//   codec_system.cpp      clock, os, registry
//   codec_drives.cpp      drives, physical drives
//   codec_interfaces.cpp  device interfaces and their instances
//   codec_usb.cpp         the USB tree
//   codec_devices.cpp     command responders: rules, answers, blocks
//   codec_events.cpp      events

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/json_reader.h"
#include "platform/sim/machine_codec.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

class MachineReader {
 public:
  MachineReader(std::string file, const ResponderCatalog* responders)
      : reader_(std::move(file)), responders_(responders) {}

  const JsonReader& json() const { return reader_; }

  Machine ReadMachine(const Json& root) const;
  // The content of a `set` (or of the top level, without format and events).
  SectionsPatch ReadSections(const Json& object, const std::string& path) const;
  Drive ReadDrive(const Json& value, const std::string& path) const;

  // Checks that every drive's `device` names a device of `devices`.
  void CheckDriveDevices(const std::vector<Drive>& drives,
                         const std::map<std::string, Device>& devices,
                         const std::string& drivesPath) const;
  void CheckDeviceKnown(const Drive& drive, const std::set<std::string>& known,
                        const std::string& drivePath) const;

 private:
  // codec_system.cpp
  Clock ReadClock(const Json& value, const std::string& path) const;
  OsRecord ReadOs(const Json& value, const std::string& path) const;
  Registry ReadRegistry(const Json& value, const std::string& path) const;
  // codec_drives.cpp
  std::vector<Drive> ReadDrives(const Json& value, const std::string& path) const;
  std::map<std::uint32_t, PhysicalDrive> ReadPhysicalDrives(const Json& value,
                                                            const std::string& path) const;
  StorageDescriptorFields ReadDescriptor(const Json& value, const std::string& path) const;
  DeviceNumber ReadDeviceNumber(const Json& value, const std::string& path) const;
  DiskGeometry ReadGeometry(const Json& value, const std::string& path) const;
  MediumModel ReadMedium(const Json& value, const std::string& path,
                         std::uint64_t sizeBytes) const;
  PartitionInformation ReadPartition(const Json& value, const std::string& path) const;
  // codec_interfaces.cpp
  std::vector<Interface> ReadInterfaces(const Json& value, const std::string& path) const;
  Interface ReadInterface(const Json& value, const std::string& path) const;
  // codec_usb.cpp
  UsbTree ReadUsb(const Json& value, const std::string& path) const;
  Hub ReadHub(const Json& value, const std::string& path, std::set<std::string>& names) const;
  UsbDevice ReadUsbDevice(const Json& value, const std::string& path) const;
  // codec_devices.cpp
  std::map<std::string, Device> ReadDevices(const Json& value, const std::string& path) const;
  Device ReadDevice(const Json& value, const std::string& path) const;
  void ReadResponder(const Json& value, const std::string& path, Device& device) const;
  ScsiRule ReadScsiRule(const Json& value, const std::string& path) const;
  AtaRule ReadAtaRule(const Json& value, const std::string& path) const;
  NvmeRule ReadNvmeRule(const Json& value, const std::string& path) const;
  PcieLink ReadPcieLink(const Json& value, const std::string& path) const;
  // codec_system.cpp
  std::map<std::uint16_t, std::string> ReadPciVendors(const Json& value,
                                                      const std::string& path) const;
  std::string ReadDriveDatabase(const Json& value, const std::string& path) const;
  Answer ReadAnswer(const Json& rule, const std::string& path, CommandKind kind) const;
  FailureReason ReadReason(const Json& value, const std::string& path) const;
  // codec_events.cpp
  std::vector<Event> ReadEvents(const Json& value, const std::string& path,
                                const Sections& machine) const;
  char ReadLetter(const Json& value, const std::string& path) const;

  JsonReader reader_;
  const ResponderCatalog* responders_;
};

// The writer's form of each section; what a section leaves at its default
// is left out.
Json WriteClock(const Clock& clock);
Json WriteOs(const OsRecord& os);
Json WriteRegistry(const Registry& registry);
Json WritePciVendors(const std::map<std::uint16_t, std::string>& vendors);
Json WriteDrive(const Drive& drive);
Json WriteDeviceNumber(const DeviceNumber& number);
Json WritePhysicalDrives(const std::map<std::uint32_t, PhysicalDrive>& drives);
Json WriteInterface(const Interface& itf);
Json WriteUsb(const UsbTree& usb);
Json WriteDevice(const Device& device);
Json WriteEvent(const Event& event);
// The sections that `patch.named` lists, in that order.
Json WritePatch(const SectionsPatch& patch);

// A response block: a hex string, or {"size", "at"} with the stretches
// between long runs of zeros.
Json WriteBlock(std::span<const std::uint8_t> bytes);
// "0x0409"
std::string Hex16(std::uint16_t value);

}  // namespace zentrova::platform::sim
