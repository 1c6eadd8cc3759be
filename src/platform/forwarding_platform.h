/*
 * Wraps another Platform and passes every virtual call, with its arguments unchanged, to the inner
 * platform. A subclass overrides only the calls it wants to alter or observe and inherits plain
 * forwarding for the rest. Calls that take a handle pass it to the inner platform as given, so
 * those handles are the inner platform's own. The wrapper holds no state of its own beyond the
 * reference.
 */
#pragma once
// A platform that hands every call to another one: a decorator overrides
// the calls it changes and leaves the rest to the machine it wraps.

#include "platform/platform.h"

namespace zentrova::platform {

class ForwardingPlatform : public Platform {
 public:
  // Only a reference is kept, so the wrapped platform must outlive this object.
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

  std::vector<std::string> LogicalDriveStrings() override { return inner_.LogicalDriveStrings(); }
  // The handle returned is the inner platform's. A subclass that overrides Open to return handles
  // of its own must also override every call that takes a handle, Close included.
  Handle Open(const std::string& path, Access access) override { return inner_.Open(path, access); }
  void Close(Handle h) override { inner_.Close(h); }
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
  std::optional<std::uint64_t> DiskLengthBytes(Handle h) override {
    return inner_.DiskLengthBytes(h);
  }
  std::optional<PartitionInformation> PartitionInfo(Handle h) override {
    return inner_.PartitionInfo(h);
  }
  // The spans are views, so the inner platform writes its results straight into the caller's block
  // and buffer.
  PassThroughResult ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                    std::span<std::uint8_t> buffer) override {
    return inner_.ScsiPassThrough(h, block, buffer);
  }
  PassThroughResult AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                   std::span<std::uint8_t> buffer) override {
    return inner_.AtaPassThrough(h, block, buffer);
  }
  // completion is passed by reference, so the inner platform fills in the caller's object.
  PassThroughResult NvmeAdmin(Handle h, const NvmeAdminCommand& command, NvmeCompletion& completion,
                              std::span<std::uint8_t> data) override {
    return inner_.NvmeAdmin(h, command, completion, data);
  }
  std::optional<PcieLink> ControllerLink(Handle h) override { return inner_.ControllerLink(h); }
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

  // Device-tree queries start here. Ids and paths are passed on as given.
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

  // USB hub queries, keyed by a handle and a port number.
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

  // System, version, name and time queries, forwarded with no caching, so every call reaches the
  // inner platform again.
  std::optional<OsVersion> VersionExtended() override { return inner_.VersionExtended(); }
  std::optional<OsVersion> VersionPlain() override { return inner_.VersionPlain(); }
  std::optional<OsVersion> VersionActual() override { return inner_.VersionActual(); }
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

 protected:
  // Protected so that a subclass can call the wrapped platform directly inside its overrides.
  Platform& inner_;
};

}  // namespace zentrova::platform
