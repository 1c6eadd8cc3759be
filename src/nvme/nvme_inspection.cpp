/*
 * Reads an NVMe drive through an AdminSender, whichever path reaches it, and records the result in
 * NvmeState and in the drive's table row. ReadNvmeDrive sends Identify Controller, Identify
 * Namespace and the health log in that order, each into a fresh zeroed buffer. InspectNvme then
 * adds the vendor name and the PCI Express link and writes the row. FindNvmeDrive later returns
 * the recorded drive only while the row still shows the same letter, serial and firmware. The
 * DirectSender closures keep a reference to the storage or transport, which must outlive them.
 */
#include "nvme/nvme_inspection.h"

#include <vector>

#include "core/text.h"

namespace zentrova::nvme {

namespace {

platform::NvmeAdminCommand IdentifyCommand(std::uint32_t cns) {
  platform::NvmeAdminCommand command;
  command.opcode = platform::kNvmeOpIdentify;
  command.cdw[0] = cns;
  // Set only for the namespace Identify. Through a bridge this flag makes the command use
  // namespace 1, while the controller Identify keeps its own nsid.
  command.handleNamespace = cns == platform::kCnsNamespace;
  return command;
}

platform::NvmeAdminCommand HealthLogCommand() {
  platform::NvmeAdminCommand command;
  command.opcode = platform::kNvmeOpGetLogPage;
  command.nsid = platform::kNsidAll;
  command.cdw[0] = platform::LogPageCdw10(platform::kLogHealth, health_log::kBytes);
  return command;
}

std::optional<std::vector<std::uint8_t>> Read(const AdminSender& send,
                                              const platform::NvmeAdminCommand& command,
                                              std::size_t bytes) {
  // Each command gets a fresh zeroed buffer of the exact structure size, so no part of an earlier
  // answer can be decoded.
  std::vector<std::uint8_t> data(bytes, 0);
  if (!send(command, data)) return std::nullopt;
  return data;
}

std::string GbText(std::uint64_t units) { return core::Format("%.2f", DataUnitsToGb(units)); }

void WriteRow(const NvmeDrive& drive, core::Row& row) {
  row[core::SerialNumber] = drive.identity.serial;
  if (row[core::FriendlyName].empty()) row[core::FriendlyName] = drive.identity.model;
  row[core::SsdFirmware] = drive.identity.firmware;
  // Without a health log only serial, model and firmware are written, and the other columns keep
  // what they held.
  if (!drive.health) return;
  const HealthLog& h = *drive.health;
  if (const auto celsius = h.TemperatureCelsius())
    row[core::Temperature] = std::to_string(*celsius);
  row[core::PowerCycles] = std::to_string(h.powerCycles);
  row[core::PowerOnHours] = std::to_string(h.powerOnHours);
  row[core::HostReadsGb] = GbText(h.dataUnitsRead);
  row[core::HostWritesGb] = GbText(h.dataUnitsWritten);
}

}  // namespace

std::optional<NvmeDrive> ReadNvmeDrive(const AdminSender& send) {
  const auto controller =
      Read(send, IdentifyCommand(platform::kCnsController), identify_controller::kBytes);
  // A drive that fails the controller Identify gets no further commands.
  if (!controller) return std::nullopt;
  const auto identity = DecodeIdentifyController(*controller);
  if (!identity) return std::nullopt;
  NvmeDrive drive;
  drive.identity = *identity;
  if (const auto ns =
          Read(send, IdentifyCommand(platform::kCnsNamespace), identify_namespace::kBytes)) {
    drive.namespaceSize = DecodeIdentifyNamespace(*ns);
  }
  if (const auto log = Read(send, HealthLogCommand(), health_log::kBytes)) {
    drive.health = DecodeHealthLog(*log);
  }
  return drive;
}

AdminSender DirectSender(platform::Storage& storage, platform::Handle handle) {
  return
      [&storage, handle](const platform::NvmeAdminCommand& command, std::span<std::uint8_t> data) {
        platform::NvmeAdminCommand timed = command;
        timed.timeoutMs = kAdminTimeoutMs;
        platform::NvmeCompletion completion;
        // Success needs both a request that went through and a zero completion status from the
        // controller.
        return storage.NvmeAdmin(handle, timed, completion, data).ok && completion.status == 0;
      };
}

AdminSender DirectSender(core::Transport& transport) {
  return [&transport](const platform::NvmeAdminCommand& command, std::span<std::uint8_t> data) {
    platform::NvmeAdminCommand timed = command;
    timed.timeoutMs = kAdminTimeoutMs;
    platform::NvmeCompletion completion;
    return transport.SendNvme(timed, completion, data) && completion.status == 0;
  };
}

bool InspectNvme(NvmeState& state, core::Row& row, std::size_t rowIndex,
                 platform::Platform& platform, platform::Handle handle, const AdminSender& send,
                 std::string bridge) {
  // The record is erased first, so a drive that no longer answers leaves no stale record under
  // this row.
  state.drives.erase(rowIndex);
  auto drive = ReadNvmeDrive(send);
  if (!drive) return false;
  drive->letter = row[core::DriveLetter].empty() ? '\0' : row[core::DriveLetter][0];
  drive->bridge = std::move(bridge);
  if (drive->identity.vendorId != 0) {
    drive->vendorName = platform.PciVendorName(drive->identity.vendorId);
  }
  if (drive->bridge.empty()) drive->link = platform.ControllerLink(handle);
  WriteRow(*drive, row);
  state.drives[rowIndex] = std::move(*drive);
  return true;
}

const NvmeDrive* FindNvmeDrive(const NvmeState& state, const core::Row& row, std::size_t rowIndex) {
  const auto it = state.drives.find(rowIndex);
  if (it == state.drives.end()) return nullptr;
  const NvmeDrive& drive = it->second;
  // WriteRow put serial and firmware into the row, so a row later filled from another drive fails
  // this match. An empty letter never matches.
  const bool same = !row[core::DriveLetter].empty() && row[core::DriveLetter][0] == drive.letter &&
                    row[core::SerialNumber] == drive.identity.serial &&
                    row[core::SsdFirmware] == drive.identity.firmware;
  return same ? &drive : nullptr;
}

}  // namespace zentrova::nvme
