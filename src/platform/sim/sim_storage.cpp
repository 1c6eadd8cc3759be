/*
 * Answers storage queries for the simulated machine by looking up drives, physical disks and open
 * handles in the model under the implementation mutex. SCSI and ATA pass-through share one path.
 * The public methods decode the caller's request block, and Pass logs a CommandRecord for every
 * call. When the block decoded and can be sent, Pass lets the served device time out or answer
 * into the block and buffer. RequestDevice ties a volume handle to its drive and device, and
 * queries by root name go through DriveOfRoot.
 */
#include <chrono>
#include <thread>

#include "platform/request_codec.h"
#include "platform/sim/device_clock.h"
#include "platform/sim/pass_through.h"
#include "platform/sim/sha256.h"
#include "platform/sim/sim_machine_impl.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::sim {
namespace {

// The record of a request that came in a whole block, and the request a
// device sees (its command bytes are the record's).
Request RecordRequest(CommandRecord& record, const RequestSummary& sent,
                      std::span<const std::uint8_t> buffer) {
  const bool scsi = record.kind == CommandRecord::Kind::kScsi;
  (scsi ? record.cdb : record.taskFile) = sent.command;
  Request request;
  request.kind = scsi ? CommandKind::kScsi : CommandKind::kAta;
  request.command = scsi ? record.cdb : record.taskFile;
  request.direction = record.direction = sent.direction.value_or(Direction::kNone);
  request.transfer = record.transfer = sent.transferLength;
  record.timeout = sent.timeoutSeconds;
  // An outgoing payload is kept and hashed only when the buffer holds the whole transfer. A
  // 512-byte write from a 4096-byte buffer takes the first 512 bytes, while an 8192-byte write
  // from it carries no payload and no hash.
  if (request.direction == Direction::kOut && request.transfer <= buffer.size()) {
    request.payload = buffer.first(request.transfer);
    record.payloadSha256 = Sha256Hex(request.payload);
  }
  return request;
}

}  // namespace

std::vector<std::string> SimMachine::LogicalDriveStrings() {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> roots;
  // Roots come out in the order of the model's drive list.
  for (const Drive& d : impl_->machine.drives) roots.push_back(d.Root());
  return roots;
}

std::optional<std::vector<std::uint8_t>> SimMachine::StorageDescriptor(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  if (!d || !d->descriptor) return std::nullopt;
  // Only the medium's removable flag is set here, taken from the drive type.
  return BuildStorageDescriptor(*d->descriptor, {.removable = d->driveType == kDriveRemovable});
}

std::optional<DeviceNumber> SimMachine::GetDeviceNumber(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  // Interface handles report their own number before any drive lookup is tried.
  if (open && open->kind == OpenHandle::Kind::kInterface) return open->interfaceNumber;
  const Drive* d = impl_->DriveOf(h);
  return d ? d->deviceNumber : std::nullopt;
}

std::optional<std::uint32_t> SimMachine::DeviceCharacteristics(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  return d ? d->characteristics : std::nullopt;
}

std::optional<DiskGeometry> SimMachine::DriveGeometry(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  // Physical-disk handles read the geometry of the numbered physical drive; other handles fall
  // back to the drive they name.
  if (open && open->kind == OpenHandle::Kind::kPhysical) {
    const auto it = impl_->machine.physicalDrives.find(open->number);
    return it == impl_->machine.physicalDrives.end() ? std::nullopt : it->second.geometry;
  }
  const Drive* d = impl_->DriveOf(h);
  return d ? d->geometry : std::nullopt;
}

std::optional<std::uint64_t> SimMachine::DiskLengthBytes(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const OpenHandle* open = impl_->Find(h);
  if (!open || open->kind != OpenHandle::Kind::kPhysical) return std::nullopt;
  const auto it = impl_->machine.physicalDrives.find(open->number);
  return it == impl_->machine.physicalDrives.end() ? std::nullopt : it->second.lengthBytes;
}

std::optional<PartitionInformation> SimMachine::PartitionInfo(Handle h) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOf(h);
  return d ? d->partition : std::nullopt;
}

ServedDevice* SimMachine::Impl::RequestDevice(Handle h, CommandRecord& record) {
  const OpenHandle* open = Find(h);
  // Only drive-volume handles can reach a device.
  if (!open || open->kind != OpenHandle::Kind::kDriveVolume) return nullptr;
  const Drive* drive = DriveByLetter(open->letter);
  if (!drive) return nullptr;
  // The letter is recorded before the device check, so a command on a drive without a device is
  // still logged against that drive.
  record.drive = drive->letter;
  if (!drive->device) return nullptr;
  const auto it = devices.find(*drive->device);
  return it == devices.end() ? nullptr : &it->second;
}

PassThroughResult SimMachine::Impl::Pass(Handle h, CommandRecord::Kind kind,
                                         const std::optional<RequestSummary>& sent, bool sendable,
                                         std::span<std::uint8_t> block,
                                         std::span<std::uint8_t> buffer) {
  std::uint32_t delayMs = 0;
  PassThroughResult result;
  {
    std::lock_guard lock(mutex);
    CommandRecord record;
    record.kind = kind;
    ServedDevice* device = RequestDevice(h, record);
    // A block that failed to decode leaves the record with just its kind and drive, and the result
    // stays default-constructed.
    if (sent) {
      const Request request = RecordRequest(record, *sent, buffer);
      const bool scsi = kind == CommandRecord::Kind::kScsi;
      // Requests that decoded but are not sendable, or that have no device, are recorded without
      // being answered.
      if (device && sendable) {
        const std::uint32_t timeOutMs = TimeOutMsOfSeconds(sent->timeoutSeconds);
        if (auto unanswered = Unanswered(*device, timeOutMs)) {
          result = *unanswered;
        } else {
          result = scsi ? AnswerScsi(*device, request, block, buffer)
                        : AnswerAta(*device, request, block, buffer);
        }
        StampElapsed(result, device->spec, timeOutMs);
        delayMs = device->spec.delayMs;
      }
      record.ok = result.ok;
      record.reason = result.reason;
      record.elapsedMs = result.elapsedMs.value_or(0);
      // SCSI reads the transferred count back from the block the device answered into; ATA records
      // the requested length.
      record.transferred = scsi ? ReadScsiOutcome(block).transferred : sent->transferLength;
    }
    commands.push_back(std::move(record));
  }
  // Sleeping after the lock scope ends keeps the device's delay from blocking other calls.
  if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return result;
}

PassThroughResult SimMachine::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                              std::span<std::uint8_t> buffer) {
  // A block that fails to decode still goes to Pass, so the attempt is logged.
  const auto fields = DecodeScsiBlock(block);
  return impl_->Pass(h, CommandRecord::Kind::kScsi,
                     fields ? std::optional(Summarize(*fields)) : std::nullopt,
                     fields && IsSendable(*fields, buffer.size()), block, buffer);
}

PassThroughResult SimMachine::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                             std::span<std::uint8_t> buffer) {
  const auto fields = DecodeAtaBlock(block);
  return impl_->Pass(h, CommandRecord::Kind::kAta,
                     fields ? std::optional(Summarize(*fields)) : std::nullopt,
                     fields && IsSendable(*fields, buffer.size()), block, buffer);
}

std::optional<std::string> SimMachine::FileSystemName(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  return d ? d->fileSystem : std::nullopt;
}

std::optional<std::uint64_t> SimMachine::VolumeTotalBytes(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  return d ? d->totalBytes : std::nullopt;
}

std::uint32_t SimMachine::GetDriveType(const std::string& root) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(root);
  // An unknown root reports kDriveNoRootDir rather than failing.
  return d ? d->driveType : kDriveNoRootDir;
}

std::optional<std::string> SimMachine::DosDeviceName(const std::string& name) {
  std::lock_guard lock(impl_->mutex);
  const Drive* d = impl_->DriveOfRoot(name);
  return d ? d->dosDevice : std::nullopt;
}

}  // namespace zentrova::platform::sim
