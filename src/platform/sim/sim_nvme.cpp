/*
 * Serves NVMe admin pass-through and PCIe queries from the simulated machine's model, each call
 * holding the implementation's mutex. NvmeAdmin resolves the handle to a served device and lets
 * the device time out or answer. It logs every command in nvmeCommands, served or not.
 * ControllerLink and PciVendorName are plain lookups in the machine model.
 */
#include <chrono>
#include <thread>

#include "platform/sim/device_clock.h"
#include "platform/sim/pass_through.h"
#include "platform/sim/sim_machine_impl.h"

namespace zentrova::platform::sim {

PassThroughResult SimMachine::NvmeAdmin(Handle h, const NvmeAdminCommand& command,
                                        NvmeCompletion& completion, std::span<std::uint8_t> data) {
  std::uint32_t delayMs = 0;
  PassThroughResult result;
  {
    std::lock_guard lock(impl_->mutex);
    CommandRecord found;
    ServedDevice* device = impl_->RequestDevice(h, found);
    // The record is built before a device is known, so a handle with no device is still logged
    // with whatever drive RequestDevice filled in. handleNamespace swaps kSimNamespace in for the
    // caller's nsid.
    NvmeCommandRecord record{.drive = found.drive,
                             .opcode = command.opcode,
                             .nsid = command.handleNamespace ? kSimNamespace : command.nsid,
                             .cdw10 = command.cdw[0],
                             .transfer = static_cast<std::uint32_t>(data.size()),
                             .timeoutMs = command.timeoutMs};
    if (device) {
      const auto entry = SubmissionEntry(command, record.nsid);
      Request request;
      request.kind = CommandKind::kNvme;
      request.command = entry;
      request.direction = data.empty() ? Direction::kNone : Direction::kIn;
      request.transfer = record.transfer;
      NvmeCompletion answered;
      const std::uint32_t timeOutMs = TimeOutMs(command.timeoutMs);
      if (auto unanswered = Unanswered(*device, timeOutMs)) {
        result = *unanswered;
      } else {
        result = AnswerNvme(*device, request, answered, data);
      }
      // The caller's completion is overwritten only on success, while the record keeps the
      // answered status either way.
      if (result.ok) completion = answered;
      record.status = answered.status;
      StampElapsed(result, device->spec, timeOutMs);
      delayMs = device->spec.delayMs;
    }
    record.ok = result.ok;
    record.reason = result.reason;
    record.elapsedMs = result.elapsedMs.value_or(0);
    impl_->nvmeCommands.push_back(record);
  }
  // The device's delay is slept after the lock scope ends, so other calls to the machine are not
  // held up by it.
  if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return result;
}

std::optional<PcieLink> SimMachine::ControllerLink(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  if (!d || !d->device) return std::nullopt;
  const auto it = impl_->machine.devices.find(*d->device);
  return it == impl_->machine.devices.end() ? std::nullopt : it->second.pcieLink;
}

std::optional<std::string> SimMachine::PciVendorName(std::uint16_t vendorId) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->machine.pciVendors.find(vendorId);
  if (it == impl_->machine.pciVendors.end()) return std::nullopt;
  return it->second;
}

}  // namespace zentrova::platform::sim
