/*
 * Passes each Platform call unchanged to the platform given at construction and returns its answer
 * as it is, failures included. A test derives from it and overrides only the calls it wants to
 * watch or hold up, and every other call behaves as the inner machine's does. The wrapper keeps no
 * state besides that one reference. Calls therefore reach the inner platform in the order the
 * caller makes them, and the handles it hands out are the inner platform's own.
 */
#pragma once
// A platform that hands every call to another one: a test overrides the
// calls it wants to watch or hold up and leaves the rest to the machine.

#include "platform/platform.h"

namespace zentrova::testing {

// Each override has the same signature as the Platform method it replaces. A derived test class
// can override any of them again and call the ForwardingPlatform version to reach the inner
// machine.
class ForwardingPlatform : public platform::Platform {
 public:
  // Holds a reference, not a copy, so the inner platform must outlive this object. Anything a test
  // changes on the inner platform shows through here.
  explicit ForwardingPlatform(platform::Platform& inner) : inner_(inner) {}

  using Handle = platform::Handle;
  using Bytes = std::span<std::uint8_t>;

  std::vector<std::string> LogicalDriveStrings() override { return inner_.LogicalDriveStrings(); }
  // Handles are not translated: the one returned here is the one the inner platform issued, and
  // later calls pass it back untouched.
  Handle Open(const std::string& path, platform::Access access) override {
    return inner_.Open(path, access);
  }
  void Close(Handle h) override { inner_.Close(h); }
  std::optional<std::vector<std::uint8_t>> StorageDescriptor(Handle h) override {
    return inner_.StorageDescriptor(h);
  }
  std::optional<platform::DeviceNumber> GetDeviceNumber(Handle h) override {
    return inner_.GetDeviceNumber(h);
  }
  std::optional<std::uint32_t> DeviceCharacteristics(Handle h) override {
    return inner_.DeviceCharacteristics(h);
  }
  std::optional<platform::DiskGeometry> DriveGeometry(Handle h) override {
    return inner_.DriveGeometry(h);
  }
  std::optional<platform::PartitionInformation> PartitionInfo(Handle h) override {
    return inner_.PartitionInfo(h);
  }
  std::optional<std::uint64_t> DiskLengthBytes(Handle h) override {
    return inner_.DiskLengthBytes(h);
  }
  // Bytes is a non-owning span. The inner platform reads the caller's request block and fills the
  // caller's buffer directly, so an override can inspect either before or after it forwards.
  platform::PassThroughResult ScsiPassThrough(Handle h, Bytes block, Bytes buffer) override {
    return inner_.ScsiPassThrough(h, block, buffer);
  }
  platform::PassThroughResult AtaPassThrough(Handle h, Bytes block, Bytes buffer) override {
    return inner_.AtaPassThrough(h, block, buffer);
  }
  // The completion is passed by reference, so the inner platform writes its completion entry
  // straight into the caller's object.
  platform::PassThroughResult NvmeAdmin(Handle h, const platform::NvmeAdminCommand& command,
                                        platform::NvmeCompletion& completion, Bytes data) override {
    return inner_.NvmeAdmin(h, command, completion, data);
  }
  std::optional<platform::PcieLink> ControllerLink(Handle h) override {
    return inner_.ControllerLink(h);
  }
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

  // Device-tree queries, keyed by interface path or instance id string, passed through without any
  // check on the id.
  std::vector<std::string> PresentInterfaces(platform::InterfaceClass c) override {
    return inner_.PresentInterfaces(c);
  }
  std::optional<std::string> InterfaceInstanceId(const std::string& path) override {
    return inner_.InterfaceInstanceId(path);
  }
  std::optional<std::string> Property(const std::string& id, platform::DeviceProperty p) override {
    return inner_.Property(id, p);
  }
  std::optional<std::uint32_t> RemovalPolicy(const std::string& id) override {
    return inner_.RemovalPolicy(id);
  }
  std::optional<std::string> Parent(const std::string& id) override { return inner_.Parent(id); }
  platform::EjectOutcome RequestEject(const std::string& id) override {
    return inner_.RequestEject(id);
  }

  // The USB hub calls take the port number as the caller gives it; the wrapper neither checks nor
  // shifts it.
  std::optional<std::string> HcdDriverKeyName(Handle h) override {
    return inner_.HcdDriverKeyName(h);
  }
  std::optional<std::string> RootHubName(Handle h) override { return inner_.RootHubName(h); }
  std::optional<std::uint8_t> HubPortCount(Handle h) override { return inner_.HubPortCount(h); }
  std::optional<platform::UsbNodeConnection> NodeConnection(Handle h, std::uint32_t p) override {
    return inner_.NodeConnection(h, p);
  }
  std::optional<std::string> NodeConnectionName(Handle h, std::uint32_t p) override {
    return inner_.NodeConnectionName(h, p);
  }
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle h, std::uint32_t port,
                                                              std::uint16_t wValue,
                                                              std::uint16_t wIndex,
                                                              std::uint16_t wLength) override {
    return inner_.DescriptorFromNode(h, port, wValue, wIndex, wLength);
  }

  // System-wide answers, which take no handle.
  std::optional<platform::OsVersion> VersionExtended() override { return inner_.VersionExtended(); }
  std::optional<platform::OsVersion> VersionPlain() override { return inner_.VersionPlain(); }
  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override {
    return inner_.RegistryString(key, value);
  }
  std::optional<std::string> NativeOsName() override { return inner_.NativeOsName(); }
  std::optional<std::string> PciVendorName(std::uint16_t vendorId) override {
    return inner_.PciVendorName(vendorId);
  }
  std::optional<std::string> DriveDatabaseText() override { return inner_.DriveDatabaseText(); }
  std::optional<std::tm> LocalTime() override { return inner_.LocalTime(); }

 private:
  // The only member; every override reads it and nothing else.
  platform::Platform& inner_;
};

}  // namespace zentrova::testing
