/*
 * RecordingPlatform sits between its callers and `inner_`: each override forwards the call first
 * and returns the inner answer unchanged, then files that answer under whatever the handle or path
 * names. Open classifies the path into a Target, and `handles_` keeps it from a successful Open
 * until Close. Later per-handle queries find it through TargetAs, so only handles opened through
 * this wrapper have their answers recorded. Pass-through requests go through Record, which appends
 * to `commands_` and, when the block decoded, to `captured_.commands`.
 */
#pragma once
// A platform that forwards every call to another one and records what it
// answered: each pass-through request in the form the simulated machine
// records them (the real machine's command trace), and every answer in a
// CapturedMachine, from which WriteMachineFile makes a machine file that
// replays the run.

#include <map>
#include <variant>
#include <vector>

#include "platform/capture/captured_machine.h"
#include "platform/platform.h"
#include "platform/request_codec.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::capture {

class RecordingPlatform final : public Platform {
 public:
  // `inner` is held by reference and must outlive this object.
  explicit RecordingPlatform(Platform& inner) : inner_(inner) {}

  // Includes requests whose block did not decode, which `Captured().commands` leaves out.
  const std::vector<sim::CommandRecord>& Commands() const { return commands_; }
  const CapturedMachine& Captured() const { return captured_; }

  std::vector<std::string> LogicalDriveStrings() override;
  Handle Open(const std::string& path, Access access) override;
  void Close(Handle handle) override;
  std::optional<std::vector<std::uint8_t>> StorageDescriptor(Handle h) override;
  std::optional<DeviceNumber> GetDeviceNumber(Handle h) override;
  std::optional<std::uint32_t> DeviceCharacteristics(Handle h) override;
  std::optional<DiskGeometry> DriveGeometry(Handle h) override;
  std::optional<PartitionInformation> PartitionInfo(Handle h) override;
  std::optional<std::uint64_t> DiskLengthBytes(Handle h) override;
  PassThroughResult ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                    std::span<std::uint8_t> buffer) override;
  PassThroughResult AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                   std::span<std::uint8_t> buffer) override;
  PassThroughResult NvmeAdmin(Handle h, const NvmeAdminCommand& command, NvmeCompletion& completion,
                              std::span<std::uint8_t> data) override;
  std::optional<PcieLink> ControllerLink(Handle h) override;
  std::optional<std::string> FileSystemName(const std::string& root) override;
  std::optional<std::uint64_t> VolumeTotalBytes(const std::string& root) override;
  std::uint32_t GetDriveType(const std::string& root) override;
  std::optional<std::string> DosDeviceName(const std::string& name) override;

  std::vector<std::string> PresentInterfaces(InterfaceClass c) override;
  std::optional<std::string> InterfaceInstanceId(const std::string& path) override;
  std::optional<std::string> Property(const std::string& id, DeviceProperty p) override;
  std::optional<std::uint32_t> RemovalPolicy(const std::string& id) override;
  std::optional<std::string> Parent(const std::string& id) override;
  // Ejects are forwarded without being recorded.
  EjectOutcome RequestEject(const std::string& id) override { return inner_.RequestEject(id); }

  std::optional<std::string> HcdDriverKeyName(Handle h) override;
  std::optional<std::string> RootHubName(Handle h) override;
  std::optional<std::uint8_t> HubPortCount(Handle h) override;
  std::optional<UsbNodeConnection> NodeConnection(Handle h, std::uint32_t port) override;
  std::optional<std::string> NodeConnectionName(Handle h, std::uint32_t port) override;
  std::optional<std::vector<std::uint8_t>> DescriptorFromNode(Handle h, std::uint32_t port,
                                                              std::uint16_t wValue,
                                                              std::uint16_t wIndex,
                                                              std::uint16_t wLength) override;

  std::optional<OsVersion> VersionExtended() override;
  std::optional<OsVersion> VersionPlain() override;
  std::optional<OsVersion> VersionActual() override;
  std::optional<std::string> RegistryString(const std::string& key,
                                            const std::string& value) override;
  std::optional<std::string> NativeOsName() override;
  std::optional<std::string> PciVendorName(std::uint16_t vendorId) override;
  std::optional<std::string> DriveDatabaseText() override;
  std::optional<std::tm> LocalTime() override;

 private:
  // What an open handle stands for.
  struct DriveHandle {
    // Upper case A to Z, as LetterOfName returns it.
    char letter;
    bool volume;  // pass-through goes on volume handles only
  };
  struct PhysicalHandle {
    std::uint32_t number;
  };
  struct InterfaceHandle {
    std::size_t index;  // into captured_.interfaces
  };
  struct HostControllerHandle {
    std::uint32_t number;
  };
  struct HubHandle {
    std::string key;  // folded name
  };
  using Target =
      std::variant<DriveHandle, PhysicalHandle, InterfaceHandle, HostControllerHandle, HubHandle>;

  // Null for a handle never opened through this wrapper, one already closed, or one naming another
  // kind of target.
  template <typename T>
  const T* TargetAs(Handle h) const {
    const auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : std::get_if<T>(&it->second);
  }
  CapturedDrive* DriveOf(Handle h);
  CapturedDrive* DriveOfRoot(const std::string& root);
  CapturedHub* HubOf(Handle h);
  CapturedPort* PortOf(Handle h, std::uint32_t port);
  std::optional<Target> Classify(const std::string& path, Access access);
  CapturedInterface& InterfaceAt(InterfaceClass c, const std::string& path);
  char VolumeLetter(Handle h) const;
  // Forwards a pass-through request and records it (nothing of its block
  // when the block was short).
  PassThroughResult Record(Handle h, sim::CommandRecord::Kind kind,
                           const std::optional<RequestSummary>& sent, std::span<std::uint8_t> block,
                           std::span<std::uint8_t> buffer);

  Platform& inner_;
  // Filled by successful opens of classified paths and emptied by Close.
  std::map<Handle, Target> handles_;
  std::vector<sim::CommandRecord> commands_;
  // Accumulates across calls and is never cleared here; Captured exposes it for writing a machine
  // file.
  CapturedMachine captured_;
};

}  // namespace zentrova::platform::capture
