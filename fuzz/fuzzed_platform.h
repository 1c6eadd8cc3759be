#pragma once
// A machine whose every answer comes from the fuzzer's input: one drive
// E: on a bus of the input's choosing, devices that answer pass-through
// requests with arbitrary bytes (or fail, or claim more than they sent),
// arbitrary geometry and partitions, a device tree and a USB tree with
// arbitrary descriptors and strings.

#include "byte_stream.h"
#include "platform/platform.h"

namespace zentrova::fuzz {

class FuzzedPlatform : public platform::Platform {
 public:
  FuzzedPlatform(const std::uint8_t* data, std::size_t size, std::uint32_t busType);

  std::vector<std::string> LogicalDriveStrings() override { return {"E:\\"}; }
  platform::Handle Open(const std::string& path, platform::Access) override;
  void Close(platform::Handle) override {}
  std::optional<std::vector<std::uint8_t>> StorageDescriptor(platform::Handle) override;
  std::optional<platform::DeviceNumber> GetDeviceNumber(platform::Handle) override;
  std::optional<std::uint32_t> DeviceCharacteristics(platform::Handle) override;
  std::optional<platform::DiskGeometry> DriveGeometry(platform::Handle) override;
  std::optional<platform::PartitionInformation> PartitionInfo(platform::Handle) override;
  platform::PassThroughResult ScsiPassThrough(platform::Handle, std::span<std::uint8_t> block,
                                              std::span<std::uint8_t> buffer) override;
  platform::PassThroughResult AtaPassThrough(platform::Handle, std::span<std::uint8_t> block,
                                             std::span<std::uint8_t> buffer) override;
  std::optional<std::string> FileSystemName(const std::string&) override;
  std::optional<std::uint64_t> VolumeTotalBytes(const std::string&) override;

  std::vector<std::string> PresentInterfaces(platform::InterfaceClass) override;
  std::optional<std::string> InterfaceInstanceId(const std::string&) override;
  std::optional<std::string> Property(const std::string&, platform::DeviceProperty) override;
  std::optional<std::uint32_t> RemovalPolicy(const std::string&) override;
  std::optional<std::string> Parent(const std::string&) override;

  std::optional<std::string> HcdDriverKeyName(platform::Handle) override;
  std::optional<std::string> RootHubName(platform::Handle) override;
  std::optional<std::uint8_t> HubPortCount(platform::Handle) override;
  std::optional<platform::UsbNodeConnection> NodeConnection(platform::Handle,
                                                            std::uint32_t) override;
  std::optional<std::string> NodeConnectionName(platform::Handle, std::uint32_t) override;
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(platform::Handle, std::uint32_t,
                                                              std::uint16_t, std::uint16_t,
                                                              std::uint16_t wLength) override;

  std::optional<std::tm> LocalTime() override { return std::tm{}; }

 private:
  ByteStream in_;
  std::uint32_t busType_;
  int opens_ = 0;
  int hubs_ = 0;
};

}  // namespace zentrova::fuzz
