#pragma once
// A platform that forwards every call to another one and records each
// pass-through request it carries, in the form the simulated machine
// records them: the real machine's command trace.

#include <map>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::capture {

class RecordingPlatform final : public Platform {
 public:
  explicit RecordingPlatform(Platform& inner) : inner_(inner) {}

  const std::vector<sim::CommandRecord>& Commands() const { return commands_; }

  std::vector<std::string> LogicalDriveStrings() override { return inner_.LogicalDriveStrings(); }
  Handle Open(const std::string& path, Access access) override;
  void Close(Handle handle) override;
  std::optional<std::vector<std::uint8_t>> StorageDescriptor(Handle h) override {
    return inner_.StorageDescriptor(h);
  }
  std::optional<DeviceNumber> GetDeviceNumber(Handle h) override {
    return inner_.GetDeviceNumber(h);
  }
  std::optional<std::uint32_t> DeviceCharacteristics(Handle h) override {
    return inner_.DeviceCharacteristics(h);
  }
  std::optional<DiskGeometry> DriveGeometry(Handle h) override { return inner_.DriveGeometry(h); }
  std::optional<PartitionInformation> PartitionInfo(Handle h) override {
    return inner_.PartitionInfo(h);
  }
  bool ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                       std::span<std::uint8_t> buffer) override;
  bool AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                      std::span<std::uint8_t> buffer) override;
  std::optional<std::string> FileSystemName(const std::string& root) override {
    return inner_.FileSystemName(root);
  }
  std::optional<std::uint64_t> VolumeTotalBytes(const std::string& root) override {
    return inner_.VolumeTotalBytes(root);
  }
  std::uint32_t GetDriveType(const std::string& root) override { return inner_.GetDriveType(root); }
  std::optional<std::string> DosDeviceName(const std::string& name) override {
    return inner_.DosDeviceName(name);
  }

  std::vector<std::string> PresentInterfaces(InterfaceClass c) override {
    return inner_.PresentInterfaces(c);
  }
  std::optional<std::string> InterfaceInstanceId(const std::string& path) override {
    return inner_.InterfaceInstanceId(path);
  }
  std::optional<std::string> Property(const std::string& id, DeviceProperty p) override {
    return inner_.Property(id, p);
  }
  std::optional<std::uint32_t> RemovalPolicy(const std::string& id) override {
    return inner_.RemovalPolicy(id);
  }
  std::optional<std::string> Parent(const std::string& id) override { return inner_.Parent(id); }
  EjectOutcome RequestEject(const std::string& id) override { return inner_.RequestEject(id); }

  std::optional<std::string> HcdDriverKeyName(Handle h) override {
    return inner_.HcdDriverKeyName(h);
  }
  std::optional<std::string> RootHubName(Handle h) override { return inner_.RootHubName(h); }
  std::optional<std::uint8_t> HubPortCount(Handle h) override { return inner_.HubPortCount(h); }
  std::optional<UsbNodeConnection> NodeConnection(Handle h, std::uint32_t port) override {
    return inner_.NodeConnection(h, port);
  }
  std::optional<std::string> NodeConnectionName(Handle h, std::uint32_t port) override {
    return inner_.NodeConnectionName(h, port);
  }
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle h, std::uint32_t port,
                                                              std::uint16_t wValue,
                                                              std::uint16_t wIndex,
                                                              std::uint16_t wLength) override {
    return inner_.DescriptorFromNode(h, port, wValue, wIndex, wLength);
  }

  std::optional<OsVersion> VersionExtended() override { return inner_.VersionExtended(); }
  std::optional<OsVersion> VersionPlain() override { return inner_.VersionPlain(); }
  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override {
    return inner_.RegistryString(key, value);
  }
  std::optional<std::string> NativeOsName() override { return inner_.NativeOsName(); }
  std::optional<std::tm> LocalTime() override { return inner_.LocalTime(); }

 private:
  Platform& inner_;
  std::map<Handle, char> letters_;  // the drive letter each open handle was opened for
  std::vector<sim::CommandRecord> commands_;
};

}  // namespace zentrova::platform::capture
