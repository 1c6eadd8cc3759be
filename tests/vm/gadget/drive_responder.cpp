/*
 * Routes each command block the gadget receives either to a simulated machine built from the
 * machine file or to answers from the gadget's own image or medium. The constructor parses the
 * file, finds the served drive, takes that device's faults out of the model before the machine is
 * made, and opens the drive's volume read-write; every pass-through goes to that handle. Answer
 * refuses bad CDB lengths, then AnswersFromImage decides the route, and a matching device rule
 * always sends the command to FromMachine. Refusals from the machine or medium are stored in
 * standard_ so a later REQUEST SENSE reports them.
 */
#include "drive_responder.h"

#include <algorithm>
#include <stdexcept>

#include "emulators/emulators.h"
#include "platform/byte_order.h"
#include "platform/request_codec.h"
#include "platform/sim/machine_codec.h"

namespace zentrova::vm {

namespace {

namespace sim = platform::sim;
namespace sb = platform::scsi_block;

// Placed in every pass-through request; a machine that reports kTimedOut turns the command into
// one the gadget never answers.
constexpr std::uint32_t kTimeoutSeconds = 10;
constexpr std::uint8_t kSenseBytes = 24;
constexpr std::uint8_t kGood = 0x00;

// Only kIn and kOut have a direction; kNone and any other value give Direction::kNone.
platform::Direction DirectionOf(DataPhase phase) {
  switch (phase) {
    case DataPhase::kIn:
      return platform::Direction::kIn;
    case DataPhase::kOut:
      return platform::Direction::kOut;
    case DataPhase::kNone:
      break;
  }
  return platform::Direction::kNone;
}

// The pointer-to-member picks the descriptor field; a drive without a descriptor, or a field left
// unset, gives an empty string.
std::string DescriptorText(const sim::Drive& drive,
                           std::optional<std::string> sim::StorageDescriptorFields::*text) {
  return drive.descriptor ? ((*drive.descriptor).*text).value_or("") : std::string();
}

// The sense bytes the simulated machine wrote into a request block.
std::vector<std::uint8_t> SenseOf(std::span<const std::uint8_t> block) {
  // The offset is read little-endian from the block. An offset past the block gives no sense, and
  // the length is clipped to what remains: offset 60 with length 24 in a 64-byte block yields 4
  // bytes.
  const std::size_t at = platform::ReadLe32(block, sb::kSenseInfoOffset);
  const std::size_t length = block[sb::kSenseInfoLength];
  if (at >= block.size()) return {};
  const auto sense = block.subspan(at, std::min(length, block.size() - at));
  return {sense.begin(), sense.end()};
}

// The first drive with this letter supplies vendor, product and revision; no matching drive gives
// default-constructed texts.
InquiryTexts TextsOf(const sim::Sections& machine, char letter) {
  for (const sim::Drive& drive : machine.drives) {
    if (drive.letter != letter) continue;
    return {DescriptorText(drive, &sim::StorageDescriptorFields::vendor),
            DescriptorText(drive, &sim::StorageDescriptorFields::product),
            DescriptorText(drive, &sim::StorageDescriptorFields::revision)};
  }
  return {};
}

// The served device's faults, taken out of the model.
DeviceFaults TakeDeviceFaults(sim::Machine& machine, const std::string& device) {
  // A device name missing from the model gives no faults at all.
  const auto found = machine.sections.devices.find(device);
  return found == machine.sections.devices.end() ? DeviceFaults{} : TakeFaults(found->second);
}

// The controller and bridge emulators a machine file's devices may name.
sim::ResponderRegistry Emulators() {
  sim::ResponderRegistry registry;
  emulators::RegisterAll(registry);
  return registry;
}

}  // namespace

// Members initialise in declaration order, not list order; faults_ must stay declared before
// machine_ so the faults are gone from parsed_ before FromModel builds the machine. medium_ is
// null when the drive has no medium.
DriveResponder::DriveResponder(const std::string& machineFile)
    : parsed_(sim::ReadMachineFile(machineFile)),
      drive_(FindServedDrive(parsed_.sections)),
      faults_(TakeDeviceFaults(parsed_, drive_.device)),
      machine_(sim::SimMachine::FromModel(parsed_, machineFile, Emulators())),
      standard_(TextsOf(parsed_.sections, drive_.letter)),
      medium_(drive_.medium ? std::make_unique<ServedMedium>(*drive_.medium) : nullptr) {
  // Opens the drive by volume path; letter E gives \\.\E:. A failed open throws, so a responder
  // never exists without a handle.
  volume_ =
      machine_->Open(std::string("\\\\.\\") + drive_.letter + ":", platform::Access::kReadWrite);
  if (volume_ == platform::kInvalidHandle) throw std::runtime_error("the USB drive does not open");
}

// A rule matches when its CDB equals the received one in length and every byte, and its direction
// and transfer agree wherever they are set; the first match ends the search.
bool DriveResponder::RuleMatches(std::span<const std::uint8_t> cdb, DataPhase phase,
                                 std::uint32_t transfer) const {
  const auto device = parsed_.sections.devices.find(drive_.device);
  if (device == parsed_.sections.devices.end()) return false;
  const platform::Direction direction = DirectionOf(phase);
  for (const sim::ScsiRule& rule : device->second.scsi) {
    if (!std::equal(rule.cdb.begin(), rule.cdb.end(), cdb.begin(), cdb.end())) continue;
    if (rule.direction && *rule.direction != direction) continue;
    if (rule.transfer && *rule.transfer != transfer) continue;
    return true;
  }
  return false;
}

ScsiAnswer DriveResponder::FromMachine(std::span<const std::uint8_t> cdb, DataPhase phase,
                                       std::uint32_t transfer,
                                       std::span<const std::uint8_t> payload) {
  platform::ScsiRequestFields request{.senseInfoLength = kSenseBytes,
                                      .cdbLength = static_cast<std::uint8_t>(cdb.size()),
                                      .dataIn = platform::DataInOf(DirectionOf(phase)),
                                      .transferLength = transfer,
                                      .timeoutSeconds = kTimeoutSeconds};
  std::copy(cdb.begin(), cdb.end(), request.cdbBytes.begin());
  std::vector<std::uint8_t> block(sb::kSize);
  platform::EncodeScsiBlock(request, block);
  // The buffer is always transfer bytes and zero-filled; for data-out the payload, which must not
  // exceed transfer, is copied to its start.
  std::vector<std::uint8_t> buffer(transfer, 0);
  if (phase == DataPhase::kOut) std::copy(payload.begin(), payload.end(), buffer.begin());

  ScsiAnswer a;
  // A request that fails in the simulated machine never reached a device:
  // a USB device can only refuse it, unless it never answers at all. A
  // check condition keeps the device's own sense for REQUEST SENSE.
  const platform::PassThroughResult result = machine_->ScsiPassThrough(volume_, block, buffer);
  // A timeout is the only failure that becomes a hang; Serve then sends neither data nor status.
  if (!result && result.reason == platform::FailureReason::kTimedOut) {
    a.hang = true;
    return a;
  }
  if (!result) {
    standard_.Refused(kSenseIllegalRequest, kAscInvalidOpcode);
    a.good = false;
    return a;
  }
  // A non-good status keeps the machine's sense when there is any, and otherwise falls back to
  // invalid-opcode sense; data-in data is still returned below.
  if (platform::ReadScsiOutcome(block).scsiStatus != kGood) {
    std::vector<std::uint8_t> sense = SenseOf(block);
    if (sense.empty()) {
      standard_.Refused(kSenseIllegalRequest, kAscInvalidOpcode);
    } else {
      standard_.Refused(std::move(sense));
    }
    a.good = false;
  }
  // The data moved before the status, as with CK_COND on a data-in command.
  if (phase == DataPhase::kIn) {
    // The data is the transferred count clipped to the buffer: 36 bytes transferred into a
    // 512-byte buffer gives 36 bytes, and Serve's residue becomes 476.
    const std::uint32_t got = platform::ReadScsiOutcome(block).transferred;
    a.data.assign(buffer.begin(), buffer.begin() + std::min<std::size_t>(got, buffer.size()));
  }
  return a;
}

// A matching rule always wins, so rules override standard and medium commands; otherwise only
// commands that StandardCommands knows, or MediumCommands knows when a medium exists, are answered
// locally.
bool DriveResponder::AnswersFromImage(std::span<const std::uint8_t> cdb, DataPhase phase,
                                      std::uint32_t transfer) const {
  if (RuleMatches(cdb, phase, transfer)) return false;
  return StandardCommands::Knows(cdb) || (medium_ && MediumCommands::Knows(cdb));
}

ScsiAnswer DriveResponder::Answer(std::span<const std::uint8_t> cdb, DataPhase phase,
                                  std::uint32_t transfer, std::span<const std::uint8_t> payload) {
  // Invalid CDB lengths are refused before any routing, with invalid-opcode sense stored.
  if (!sb::IsValidCdbLength(cdb.size())) {
    standard_.Refused(kSenseIllegalRequest, kAscInvalidOpcode);
    return {{}, false};
  }
  if (!AnswersFromImage(cdb, phase, transfer)) return FromMachine(cdb, phase, transfer, payload);
  // Medium commands take precedence over standard ones when a medium exists; a medium refusal
  // stores its ASC under ILLEGAL REQUEST.
  if (medium_ && MediumCommands::Knows(cdb)) {
    ScsiAnswer a = MediumCommands(*medium_).Answer(cdb, transfer, payload);
    if (!a.good) standard_.Refused(kSenseIllegalRequest, a.asc);
    return a;
  }
  // Reached only when StandardCommands::Knows(cdb) held, the case in which the result of
  // standard_.Answer is dereferenced.
  return *standard_.Answer(cdb, transfer);
}

}  // namespace zentrova::vm
