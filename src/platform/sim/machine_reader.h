/*
 * A MachineReader is built from a file name and turns a parsed JSON root into a ParsedMachine.
 * ReadMachine yields the sections and the events. The events are read against the sections already
 * read, so that they can be checked against the machine they act on. ReadSections reads the body
 * of a `set` into an existing Sections. The drive checks take the drives, the devices and a path,
 * so callers run them only after both are known. Every Read and Check method is const, so one
 * reader can serve all the sections of a file.
 */
#pragma once
// Reading and validating machine files (format zentrova-machine/1) into the
// machine model. Every fault throws MachineError naming the file, the JSON
// path and the fault.

#include <set>
#include <string>
#include <vector>

#include "platform/sim/json_reader.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::sim {

// The format identifier that this reader associates with machine files.
inline constexpr std::string_view kFormat = "zentrova-machine/1";

// Notification values the drive events deliver.
namespace notification {
inline constexpr std::uint32_t kDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
// A device-type value, separate from the two event values above, that marks the device an event
// delivers as a volume.
inline constexpr std::uint32_t kDeviceTypeVolume = 2;
}  // namespace notification

// What ReadMachine returns: the machine's sections together with the events read against them.
struct ParsedMachine {
  Sections sections;
  std::vector<Event> events;
};

class MachineReader {
 public:
  // The file name goes to the JsonReader, which all the reading below goes through.
  explicit MachineReader(std::string file) : reader_(std::move(file)) {}

  // Gives callers the same JsonReader, with this file's context, for their own reads and errors.
  const JsonReader& json() const { return reader_; }

  ParsedMachine ReadMachine(const Json& root) const;

  // Replaces the sections that `object` names (the content of a `set`).
  void ReadSections(const Json& object, const std::string& path, Sections& into) const;
  Drive ReadDrive(const Json& value, const std::string& path) const;

  // Checks that every drive's `device` names a device of `devices`.
  void CheckDriveDevices(const std::vector<Drive>& drives,
                         const std::map<std::string, Device>& devices,
                         const std::string& drivesPath) const;
  // The single-drive form of the check: `known` is a set of device names, and `drivePath` places
  // the error message.
  void CheckDeviceKnown(const Drive& drive, const std::set<std::string>& known,
                        const std::string& drivePath) const;

 private:
  Clock ReadClock(const Json& value, const std::string& path) const;
  OsRecord ReadOs(const Json& value, const std::string& path) const;
  Registry ReadRegistry(const Json& value, const std::string& path) const;
  std::vector<Drive> ReadDrives(const Json& value, const std::string& path) const;
  std::map<std::uint32_t, PhysicalDrive> ReadPhysicalDrives(const Json& value,
                                                            const std::string& path) const;
  std::vector<Interface> ReadInterfaces(const Json& value, const std::string& path) const;
  std::shared_ptr<const UsbTree> ReadUsb(const Json& value, const std::string& path) const;
  // `names` is taken by reference, so one set is shared by every hub read for a tree.
  std::unique_ptr<Hub> ReadHub(const Json& value, const std::string& path,
                               std::set<std::string>& names) const;
  UsbDevice ReadUsbDevice(const Json& value, const std::string& path) const;
  std::map<std::string, Device> ReadDevices(const Json& value, const std::string& path) const;
  Device ReadDevice(const Json& value, const std::string& path) const;
  ScsiRule ReadScsiRule(const Json& value, const std::string& path) const;
  AtaRule ReadAtaRule(const Json& value, const std::string& path) const;
  Answer ReadAnswer(const Json& rule, const std::string& path, CommandKind kind) const;
  FailureReason ReadReason(const Json& value, const std::string& path) const;
  DeviceNumber ReadDeviceNumber(const Json& value, const std::string& path) const;
  DiskGeometry ReadGeometry(const Json& value, const std::string& path) const;
  // `machine` is the sections already read, which the events are read against.
  std::vector<Event> ReadEvents(const Json& value, const std::string& path,
                                const Sections& machine) const;
  char ReadLetter(const Json& value, const std::string& path) const;

  // Holds the file name for all reads and errors.
  JsonReader reader_;
};

}  // namespace zentrova::platform::sim
