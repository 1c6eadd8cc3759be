/*
 * A platform whose every answer is read from one ByteStream, so the order in which the scan calls
 * these methods decides which input bytes answer which query. Most optional answers first take a
 * Bool: an odd byte gives no answer, an even one or an exhausted input gives an answer read from
 * the bytes that follow. Once the input runs out, answers are present but all zero or empty. Two
 * counters, opens_ and hubs_, are kept across calls and cap how many handles and hubs the caller
 * can get, so recursion over the device and USB trees ends.
 */
#include "fuzzed_platform.h"

#include <algorithm>

#include "platform/request_blocks.h"
#include "platform/storage_descriptor.h"

namespace zentrova::fuzz {

namespace sb = platform::scsi_block;
namespace sd = platform::storage_descriptor;

namespace {
// After 64 opens every Open returns kInvalidHandle, and after 8 hub queries HubPortCount always
// returns nullopt.
constexpr int kMaxOpens = 64;  // keeps hub recursion and searches finite
constexpr int kMaxHubs = 8;
// Caps the data a single SCSI data-in answer may supply, whatever transfer length the request asks
// for.
constexpr std::size_t kMaxAnswer = 64 * 1024;
}  // namespace

FuzzedPlatform::FuzzedPlatform(const std::uint8_t* data, std::size_t size, std::uint32_t busType)
    : in_(data, size), busType_(busType) {}

platform::Handle FuzzedPlatform::Open(const std::string&, platform::Access) {
  // The counter is raised before the byte is read, so failed opens count toward the cap too; a
  // successful handle is the running count, 1 to 64.
  if (++opens_ > kMaxOpens || in_.Byte() == 0xFF) return platform::kInvalidHandle;
  return opens_;
}

std::optional<std::vector<std::uint8_t>> FuzzedPlatform::StorageDescriptor(platform::Handle) {
  std::vector<std::uint8_t> d = in_.Bytes(sd::kMaxSize);
  // The descriptor is padded so the bus-type field fits, then that field is overwritten, so the
  // bus is always the one the target chose while every other byte comes from the input.
  if (d.size() < sd::kBusType + 4) d.resize(sd::kBusType + 4);
  platform::WriteLe32(d, sd::kBusType, busType_);
  return d;
}

std::optional<platform::DeviceNumber> FuzzedPlatform::GetDeviceNumber(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  return platform::DeviceNumber{in_.Byte(), in_.Byte(), in_.Byte()};
}

std::optional<std::uint32_t> FuzzedPlatform::DeviceCharacteristics(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  return in_.Dword();
}

std::optional<platform::DiskGeometry> FuzzedPlatform::DriveGeometry(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  platform::DiskGeometry g;
  // A shift of 0 to 31 on a 32-bit value stays within 63 bits, so cylinders can reach huge values
  // without overflowing the int64.
  g.cylinders = static_cast<std::int64_t>(in_.Dword()) << (in_.Byte() % 32);
  g.mediaType = in_.Byte();
  g.tracksPerCylinder = in_.Dword();
  g.sectorsPerTrack = in_.Dword();
  g.bytesPerSector = in_.Dword();
  return g;
}

std::optional<platform::PartitionInformation> FuzzedPlatform::PartitionInfo(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  platform::PartitionInformation p;
  p.startingOffset = static_cast<std::int64_t>((static_cast<std::uint64_t>(in_.Dword()) << 32) | in_.Dword());
  // Only one dword is read, so the length stays below 4 GiB while the offset may use all 64 bits.
  p.partitionLength = in_.Dword();
  p.partitionType = in_.Byte();
  p.bootIndicator = in_.Byte();
  return p;
}

platform::PassThroughResult FuzzedPlatform::ScsiPassThrough(platform::Handle handle,
                                                            std::span<std::uint8_t> block,
                                                            std::span<std::uint8_t> buffer) {
  // This byte is read before the handle is checked, so even a call on an invalid handle consumes
  // input; a value divisible by 8 fails the command.
  const std::uint8_t how = in_.Byte();
  if (handle == platform::kInvalidHandle || how % 8 == 0)
    return platform::PassThroughResult::Failure();
  const std::uint32_t transfer = platform::ReadLe32(block, sb::kDataTransferLength);
  std::uint32_t transferred = 0;
  if (block[sb::kDataIn] == sb::kDataInDirection) {
    // For example, a 36-byte request over input whose length word says 100 yields at most 36
    // bytes; the copy is also clipped to the buffer.
    const std::vector<std::uint8_t> answer = in_.Bytes(std::min<std::size_t>(transfer, kMaxAnswer));
    std::copy_n(answer.begin(), std::min(answer.size(), buffer.size()), buffer.begin());
    transferred = static_cast<std::uint32_t>(answer.size());
  }
  if (how % 8 == 1) transferred = in_.Dword();  // a device that claims more than it sent
  // The count goes back into the request block's transfer-length field, which is where the caller
  // learns how much data arrived.
  platform::WriteLe32(block, sb::kDataTransferLength, transferred);
  return platform::PassThroughResult::Success();
}

platform::PassThroughResult FuzzedPlatform::AtaPassThrough(platform::Handle handle,
                                                           std::span<std::uint8_t> block,
                                                           std::span<std::uint8_t> buffer) {
  // One byte value in four makes the ATA command fail.
  if (handle == platform::kInvalidHandle || in_.Byte() % 4 == 0)
    return platform::PassThroughResult::Failure();
  if (platform::ReadLe16(block, platform::ata_block::kAtaFlags) == platform::ata_block::kFlagDataIn) {
    // Data is returned only when the flags ask for data-in, at most one 512-byte sector.
    const std::vector<std::uint8_t> answer = in_.Bytes(512);
    std::copy_n(answer.begin(), std::min(answer.size(), buffer.size()), buffer.begin());
  }
  return platform::PassThroughResult::Success();
}

std::optional<std::string> FuzzedPlatform::FileSystemName(const std::string&) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(260);
}

std::optional<std::uint64_t> FuzzedPlatform::VolumeTotalBytes(const std::string&) {
  if (in_.Bool()) return std::nullopt;
  return (static_cast<std::uint64_t>(in_.Dword()) << 32) | in_.Dword();
}

std::vector<std::string> FuzzedPlatform::PresentInterfaces(platform::InterfaceClass) {
  // Gives 0 to 3 interface paths, each read as its own length-prefixed string.
  std::vector<std::string> paths(in_.Byte() % 4);
  for (auto& p : paths) p = in_.Text(1100);
  return paths;
}

std::optional<std::string> FuzzedPlatform::InterfaceInstanceId(const std::string&) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(300);
}

std::optional<std::string> FuzzedPlatform::Property(const std::string&, platform::DeviceProperty) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(300);
}

std::optional<std::uint32_t> FuzzedPlatform::RemovalPolicy(const std::string&) {
  if (in_.Bool()) return std::nullopt;
  // The policy is reduced to 0 to 4.
  return in_.Byte() % 5;
}

std::optional<std::string> FuzzedPlatform::Parent(const std::string&) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(300);
}

std::optional<std::string> FuzzedPlatform::HcdDriverKeyName(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(64);
}

std::optional<std::string> FuzzedPlatform::RootHubName(platform::Handle) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(300);
}

std::optional<std::uint8_t> FuzzedPlatform::HubPortCount(platform::Handle) {
  if (++hubs_ > kMaxHubs || in_.Bool()) return std::nullopt;
  // Gives 0 to 7 ports, so with the hub cap a USB walk visits a bounded number of ports.
  return in_.Byte() % 8;
}

std::optional<platform::UsbNodeConnection> FuzzedPlatform::NodeConnection(platform::Handle,
                                                                          std::uint32_t) {
  if (in_.Bool()) return std::nullopt;
  platform::UsbNodeConnection c;
  // The status is reduced to 0 to 2, and the device counts as a hub when its byte is divisible by
  // 4.
  c.connectionStatus = in_.Byte() % 3;
  c.deviceIsHub = in_.Byte() % 4 == 0;
  // Up to 32 bytes, so the descriptor may be shorter or longer than a standard 18-byte device
  // descriptor.
  c.deviceDescriptor = in_.Bytes(32);
  return c;
}

std::optional<std::string> FuzzedPlatform::NodeConnectionName(platform::Handle, std::uint32_t) {
  if (in_.Bool()) return std::nullopt;
  return in_.Text(300);
}

std::optional<std::vector<std::uint8_t>> FuzzedPlatform::DescriptorFromNode(
    platform::Handle, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t wLength) {
  if (in_.Bool()) return std::nullopt;
  // At most wLength bytes, and fewer whenever the length prefix or the remaining input is smaller.
  return in_.Bytes(wLength);
}

}  // namespace zentrova::fuzz
