// RecordingPlatform: handles, drives and pass-through.

#include "platform/capture/recording_platform.h"

#include <algorithm>
#include <chrono>

#include "platform/ascii_case.h"
#include "platform/request_codec.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/sha256.h"

namespace zentrova::platform::capture {

namespace {

// Whole milliseconds from `start` to now, saturating.
std::uint32_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  // The count is truncated to whole milliseconds, so a 0.9 ms call gives 0.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  // Clamping before the cast keeps a huge span from wrapping; 5000000000 ms becomes 4294967295
  // (about 49.7 days) instead of a small number.
  return static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, UINT32_MAX));
}

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr std::string_view kPhysicalDrive = "PHYSICALDRIVE";
constexpr std::string_view kHostController = "HCD";
// Nine digits reach at most 999999999, so Decimal's n * 10 + digit never overflows a uint32.
constexpr std::uint8_t kMaxDecimalDigits = 9;

// The hash of a data-out request's payload, when the buffer holds it.
std::optional<std::string> Payload(std::optional<Direction> d, std::uint32_t transfer,
                                   std::span<const std::uint8_t> buffer) {
  // A missing direction compares unequal to kOut. A transfer longer than the buffer yields no hash
  // rather than reading past its end.
  if (d != Direction::kOut || transfer > buffer.size()) return std::nullopt;
  return sim::Sha256Hex(buffer.first(transfer));
}

// The record of a request and its captured form share what the block says.
void Describe(sim::CommandRecord& r, CapturedCommand& c, const RequestSummary& sent,
              std::span<const std::uint8_t> buffer) {
  (r.kind == sim::CommandRecord::Kind::kScsi ? r.cdb : r.taskFile) = sent.command;
  c.command = sent.command;
  // A request with no direction is recorded as kNone in both forms.
  r.direction = c.direction = sent.direction.value_or(Direction::kNone);
  r.transfer = c.transfer = sent.transferLength;
  // The timeout and payload hash go on the command record only, not on the captured form.
  r.timeout = sent.timeoutSeconds;
  r.payloadSha256 = Payload(sent.direction, sent.transferLength, buffer);
}

std::optional<std::uint32_t> Decimal(std::string_view text) {
  // Empty text is rejected, so a bare "PHYSICALDRIVE" or "HCD" has no number. Leading zeros are
  // accepted: "007" gives 7.
  if (text.empty() || text.size() > kMaxDecimalDigits) return std::nullopt;
  std::uint32_t n = 0;
  for (const char c : text) {
    // Any non-digit rejects the whole text, so "12a" is not 12.
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

// The letter of "E:", "E:\" or "\\.\E:", or 0.
char LetterOfName(std::string_view name) {
  // Only "E:" and "E:\" pass. A name that still carries the device prefix is longer than three
  // characters and yields 0, which is why Classify strips the prefix before calling.
  if (name.size() < 2 || name.size() > 3 || name[1] != ':') return 0;
  if (name.size() == 3 && name[2] != '\\') return 0;
  // Lower case folds, so "e:" gives 'E'; a digit or symbol before the colon yields 0.
  const char letter = AsciiUpper(name[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Chooses which of a drive's three open outcomes an access is noted in: query opens, eject opens
// (kNone) or volume opens.
OpenOutcome& OpenOf(CapturedDrive& drive, Access access) {
  switch (access) {
    case Access::kQuery:
      return drive.queryOpen;
    case Access::kNone:
      return drive.ejectOpen;
    case Access::kReadWrite:
    case Access::kWrite:
      break;
  }
  // Both read-write and write access land here, as does any value the switch does not name.
  return drive.volumeOpen;
}

// The two flags are separate, so a drive opened once and refused once keeps both set.
void Note(OpenOutcome& outcome, bool opened) { (opened ? outcome.opened : outcome.refused) = true; }

// The first answer with a value wins. Later answers are dropped even if they differ, and an empty
// answer never clears a slot.
template <typename T>
void KeepFirst(std::optional<T>& slot, const std::optional<T>& answer) {
  if (!slot && answer) slot = answer;
}

}  // namespace

// Roots not in letter form are still returned but leave nothing in the capture.
std::vector<std::string> RecordingPlatform::LogicalDriveStrings() {
  std::vector<std::string> roots = inner_.LogicalDriveStrings();
  for (const std::string& root : roots) {
    const char letter = LetterOfName(root);
    if (!letter) continue;
    // operator[] creates an empty entry, so a listed drive shows up in the capture even if nothing
    // else is asked about it.
    captured_.drives[letter];
    // `listed` keeps first-seen order, and repeated calls add no duplicates.
    if (std::find(captured_.listed.begin(), captured_.listed.end(), letter) ==
        captured_.listed.end()) {
      captured_.listed.push_back(letter);
    }
  }
  return roots;
}

// Paths are tried in order: known interface paths (case-insensitive), then the device prefix, then
// a two-character drive name, then PHYSICALDRIVE<n>, then HCD<n>. Anything else under the prefix
// is taken as a hub. For example, \\.\PHYSICALDRIVE2 gives PhysicalHandle{2}.
std::optional<RecordingPlatform::Target> RecordingPlatform::Classify(const std::string& path,
                                                                     Access access) {
  for (std::size_t i = 0; i < captured_.interfaces.size(); ++i) {
    if (EqualsIgnoringAsciiCase(captured_.interfaces[i].path, path)) return InterfaceHandle{i};
  }
  if (!path.starts_with(kDevicePrefix)) return std::nullopt;
  const std::string name = path.substr(kDevicePrefix.size());
  // The size check excludes "E:\", which is a root path rather than a device name.
  if (const char letter = LetterOfName(name); letter && name.size() == 2) {
    // Only write-capable opens count as volume handles; query and eject handles keep their letter,
    // but VolumeLetter reports '?' for them.
    return DriveHandle{letter, access == Access::kReadWrite || access == Access::kWrite};
  }
  if (name.starts_with(kPhysicalDrive)) {
    const auto n = Decimal(std::string_view(name).substr(kPhysicalDrive.size()));
    // A PHYSICALDRIVE name with a bad number is not recorded at all, unlike the HCD case below,
    // which falls through to a hub.
    return n ? std::optional<Target>(PhysicalHandle{*n}) : std::nullopt;
  }
  if (name.starts_with(kHostController)) {
    if (const auto n = Decimal(std::string_view(name).substr(kHostController.size()))) {
      return HostControllerHandle{*n};
    }
  }
  // The lower-cased key makes differently cased opens of one hub share a single entry.
  return HubHandle{ToAsciiLower(name)};
}

// The path is classified whether or not the open succeeded. Drives and hubs record refusals too,
// while physical drives and host controllers appear only once opened.
Handle RecordingPlatform::Open(const std::string& path, Access access) {
  const Handle h = inner_.Open(path, access);
  const bool opened = h != kInvalidHandle;
  const auto target = Classify(path, access);
  // Paths outside the device namespace that are not known interfaces pass through untracked.
  if (!target) return h;
  if (const auto* drive = std::get_if<DriveHandle>(&*target)) {
    Note(OpenOf(captured_.drives[drive->letter], access), opened);
  } else if (const auto* physical = std::get_if<PhysicalHandle>(&*target); physical && opened) {
    captured_.physicalDrives[physical->number];
  } else if (const auto* hc = std::get_if<HostControllerHandle>(&*target); hc && opened) {
    captured_.hostControllers[hc->number];
  } else if (const auto* hub = std::get_if<HubHandle>(&*target)) {
    CapturedHub& captured = captured_.hubs[hub->key];
    // The first spelling seen, without the prefix, becomes the hub's name; later spellings only
    // share its key.
    if (captured.name.empty()) captured.name = path.substr(kDevicePrefix.size());
    Note(captured.open, opened);
  }
  // Only successful opens are mapped, so later queries on an invalid handle find no target.
  if (opened) handles_[h] = *target;
  return h;
}

void RecordingPlatform::Close(Handle handle) {
  // With the mapping gone, calls on a closed handle are no longer attributed to its target.
  handles_.erase(handle);
  inner_.Close(handle);
}

// Any drive handle qualifies here, volume or not. The pointer is into a std::map, whose nodes do
// not move when other entries are added.
CapturedDrive* RecordingPlatform::DriveOf(Handle h) {
  const DriveHandle* drive = TargetAs<DriveHandle>(h);
  return drive ? &captured_.drives[drive->letter] : nullptr;
}

CapturedDrive* RecordingPlatform::DriveOfRoot(const std::string& root) {
  const char letter = LetterOfName(root);
  return letter ? &captured_.drives[letter] : nullptr;
}

// '?' stands for a handle that is not a write-capable drive handle; Record and NvmeAdmin store it
// as the command's drive.
char RecordingPlatform::VolumeLetter(Handle h) const {
  const DriveHandle* drive = TargetAs<DriveHandle>(h);
  return drive && drive->volume ? drive->letter : '?';
}

// Per-handle queries follow one pattern: forward, keep the first answer on whatever the handle
// names, return the answer unchanged.
std::optional<std::vector<std::uint8_t>> RecordingPlatform::StorageDescriptor(Handle h) {
  auto answer = inner_.StorageDescriptor(h);
  if (CapturedDrive* d = DriveOf(h)) KeepFirst(d->descriptor, answer);
  return answer;
}

std::optional<DeviceNumber> RecordingPlatform::GetDeviceNumber(Handle h) {
  auto answer = inner_.GetDeviceNumber(h);
  if (CapturedDrive* d = DriveOf(h)) KeepFirst(d->deviceNumber, answer);
  // An interface handle also receives the device number, in its own entry.
  if (const InterfaceHandle* i = TargetAs<InterfaceHandle>(h)) {
    KeepFirst(captured_.interfaces[i->index].deviceNumber, answer);
  }
  return answer;
}

std::optional<std::uint32_t> RecordingPlatform::DeviceCharacteristics(Handle h) {
  auto answer = inner_.DeviceCharacteristics(h);
  if (CapturedDrive* d = DriveOf(h)) KeepFirst(d->characteristics, answer);
  return answer;
}

std::optional<DiskGeometry> RecordingPlatform::DriveGeometry(Handle h) {
  auto answer = inner_.DriveGeometry(h);
  if (CapturedDrive* d = DriveOf(h)) KeepFirst(d->geometry, answer);
  // Geometry is kept on both drive handles and physical-drive handles.
  if (const PhysicalHandle* p = TargetAs<PhysicalHandle>(h)) {
    KeepFirst(captured_.physicalDrives[p->number].geometry, answer);
  }
  return answer;
}

std::optional<std::uint64_t> RecordingPlatform::DiskLengthBytes(Handle h) {
  auto answer = inner_.DiskLengthBytes(h);
  if (const PhysicalHandle* p = TargetAs<PhysicalHandle>(h)) {
    KeepFirst(captured_.physicalDrives[p->number].lengthBytes, answer);
  }
  return answer;
}

std::optional<PartitionInformation> RecordingPlatform::PartitionInfo(Handle h) {
  auto answer = inner_.PartitionInfo(h);
  if (CapturedDrive* d = DriveOf(h)) KeepFirst(d->partition, answer);
  return answer;
}

std::optional<std::string> RecordingPlatform::FileSystemName(const std::string& root) {
  auto answer = inner_.FileSystemName(root);
  if (CapturedDrive* d = DriveOfRoot(root)) KeepFirst(d->fileSystem, answer);
  return answer;
}

std::optional<std::uint64_t> RecordingPlatform::VolumeTotalBytes(const std::string& root) {
  auto answer = inner_.VolumeTotalBytes(root);
  if (CapturedDrive* d = DriveOfRoot(root)) KeepFirst(d->totalBytes, answer);
  return answer;
}

std::uint32_t RecordingPlatform::GetDriveType(const std::string& root) {
  const std::uint32_t answer = inner_.GetDriveType(root);
  // As with KeepFirst, only the first answer is stored.
  if (CapturedDrive* d = DriveOfRoot(root); d && !d->driveType) d->driveType = answer;
  return answer;
}

std::optional<std::string> RecordingPlatform::DosDeviceName(const std::string& name) {
  auto answer = inner_.DosDeviceName(name);
  // Callers pass a DOS name such as "E:", which LetterOfName accepts.
  if (CapturedDrive* d = DriveOfRoot(name)) KeepFirst(d->dosDevice, answer);
  return answer;
}

// Every request adds a command record, but the captured form only when its block decoded (`sent`).
// The call is timed, and after it the result is read back out of the block that the inner platform
// filled in.
PassThroughResult RecordingPlatform::Record(Handle h, sim::CommandRecord::Kind kind,
                                            const std::optional<RequestSummary>& sent,
                                            std::span<std::uint8_t> block,
                                            std::span<std::uint8_t> buffer) {
  const bool scsi = kind == sim::CommandRecord::Kind::kScsi;
  sim::CommandRecord r;
  r.kind = kind;
  r.drive = VolumeLetter(h);
  CapturedCommand c;
  c.drive = r.drive;
  c.kind = scsi ? sim::CommandKind::kScsi : sim::CommandKind::kAta;
  if (sent) Describe(r, c, *sent, buffer);
  // An ATA answer is told by what it changed in the buffer.
  std::vector<std::uint8_t> before;
  // The copy must be taken before the call, since the inner platform overwrites the buffer in
  // place.
  if (!scsi) before.assign(buffer.begin(), buffer.end());
  const auto started = std::chrono::steady_clock::now();
  const PassThroughResult result =
      scsi ? inner_.ScsiPassThrough(h, block, buffer) : inner_.AtaPassThrough(h, block, buffer);
  // The inner platform's own timing is used when it gives one; otherwise the wall time measured
  // around the call.
  r.elapsedMs = result.elapsedMs.value_or(MillisecondsSince(started));
  r.ok = c.ok = result.ok;
  r.reason = c.reason = result.reason;
  if (sent && scsi) {
    const ScsiOutcome outcome = ReadScsiOutcome(block);
    r.transferred = c.transferred = outcome.transferred;
    c.scsiStatus = outcome.scsiStatus;
  } else if (sent) {
    // `sent` being set means this same block decoded before the call; it is decoded again to read
    // the returned registers.
    const auto returned = DecodeAtaBlock(block);
    r.transferred = c.transferred = returned->transferLength;
    // A failed status counts only for a request that went through.
    c.ataFailed = c.ok && ata_block::StatusReportsFailure(returned->current[ata_block::kStatus]);
  }
  if (c.ok && c.direction == Direction::kIn) {
    const std::size_t kept =
        scsi ? std::min<std::size_t>(c.transferred, buffer.size()) : buffer.size();
    // For SCSI `before` is empty, and the `!scsi &&` guard keeps it from being compared.
    c.bufferChanged = !scsi && !std::equal(before.begin(), before.end(), buffer.begin());
    c.buffer.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
  }
  if (sent) captured_.commands.push_back(std::move(c));
  commands_.push_back(std::move(r));
  return result;
}

PassThroughResult RecordingPlatform::ScsiPassThrough(Handle h, std::span<std::uint8_t> block,
                                                     std::span<std::uint8_t> buffer) {
  // A block that does not decode is still forwarded and timed, but is recorded without a summary.
  const auto fields = DecodeScsiBlock(block);
  return Record(h, sim::CommandRecord::Kind::kScsi,
                fields ? std::optional(Summarize(*fields)) : std::nullopt, block, buffer);
}

PassThroughResult RecordingPlatform::AtaPassThrough(Handle h, std::span<std::uint8_t> block,
                                                    std::span<std::uint8_t> buffer) {
  const auto fields = DecodeAtaBlock(block);
  return Record(h, sim::CommandRecord::Kind::kAta,
                fields ? std::optional(Summarize(*fields)) : std::nullopt, block, buffer);
}

}  // namespace zentrova::platform::capture

namespace zentrova::platform::capture {

PassThroughResult RecordingPlatform::NvmeAdmin(Handle h, const NvmeAdminCommand& command,
                                               NvmeCompletion& completion,
                                               std::span<std::uint8_t> data) {
  // With `handleNamespace` set, the namespace is recorded as 0.
  CapturedNvmeCommand c{.drive = VolumeLetter(h),
                        .opcode = command.opcode,
                        .nsid = command.handleNamespace ? 0 : command.nsid,
                        .cdw10 = command.cdw[0]};
  const PassThroughResult result = inner_.NvmeAdmin(h, command, completion, data);
  c.ok = result.ok;
  c.reason = result.reason;
  // The completion is read only when the request went through.
  if (result.ok) c.status = completion.status;
  c.adapterProperty = result.ok && completion.fallback == NvmeRoute::kAdapterProperty;
  // Data is kept only for a successful command with zero status, and the whole span is copied.
  if (result.ok && completion.status == 0) c.data.assign(data.begin(), data.end());
  captured_.nvmeCommands.push_back(std::move(c));
  return result;
}

std::optional<PcieLink> RecordingPlatform::ControllerLink(Handle h) {
  auto link = inner_.ControllerLink(h);
  const char letter = VolumeLetter(h);
  // Unlike KeepFirst, a later answer overwrites the stored link. Handles without a volume letter
  // are not stored.
  if (link && letter != '?') captured_.links[letter] = *link;
  return link;
}

std::optional<std::string> RecordingPlatform::PciVendorName(std::uint16_t vendorId) {
  auto name = inner_.PciVendorName(vendorId);
  // The last answer for a vendor ID replaces any earlier one.
  if (name) captured_.pciVendors[vendorId] = *name;
  return name;
}

std::optional<std::string> RecordingPlatform::DriveDatabaseText() {
  auto text = inner_.DriveDatabaseText();
  // Each answer replaces the stored text.
  if (text) captured_.driveDatabase = *text;
  return text;
}

}  // namespace zentrova::platform::capture
