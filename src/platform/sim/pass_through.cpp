/*
 * Answers simulated pass-through requests for SCSI, ATA and NVMe devices. Each entry point builds
 * a match predicate for its rule type and calls Choose. Choose asks the responder, then the rules
 * in order with their hit counters, then the fallback kind. The chosen Answer's kind then decides
 * what is written to the request block, the data buffer or the NVMe completion. A SCSI request
 * that the responder reports as carrying an ATA command goes instead through AnswerCarried, which
 * answers it with the ATA rules and wraps the registers in sense data. The hit counters in
 * ServedDevice are the only state changed across calls.
 */
#include "platform/sim/pass_through.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/request_codec.h"
#include "platform/sat_status_return.h"
#include "platform/sense_data.h"

namespace zentrova::platform::sim {
namespace {

// No `times` means unlimited. With times 2, a rule that has answered twice is skipped, and later
// rules get their turn.
bool TimesLeft(const std::optional<std::uint32_t>& times, std::uint32_t hits) {
  return !times || hits < *times;
}

// The responder's answer, or the first matching rule's, or the default.
// `owned` keeps a responder's answer alive.
template <typename Rule, typename Matches>
const Answer& Choose(ServedDevice& device, const std::vector<Rule>& rules,
                     std::vector<std::uint32_t>& hits, const Request& request, Matches matches,
                     Answer& owned, Answer::Kind fallback) {
  // The returned reference must outlive this call, so a responder's answer is moved into the
  // caller's `owned`. Answers from the responder never count as rule hits. `hits` must be as long
  // as `rules`, as ServedDevice sizes them.
  if (device.responder) {
    if (auto answer = device.responder->Respond(request)) {
      owned = std::move(*answer);
      return owned;
    }
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Only the rule actually chosen has its count raised; a matching rule that is used up is
    // passed over.
    if (matches(rules[i]) && TimesLeft(rules[i].times, hits[i])) {
      ++hits[i];
      return rules[i].answer;
    }
  }
  // `owned` is untouched on this path, so the fallback carries no data, sense or reason of its
  // own.
  owned.kind = fallback;
  return owned;
}

void WriteCheckCondition(std::span<std::uint8_t> block,
                         std::optional<std::pair<std::uint8_t, std::uint8_t>> keys = {}) {
  // Without keys from the answer, the sense is ILLEGAL REQUEST with the invalid-opcode ASC.
  const auto [key, asc] =
      keys.value_or(std::pair{sense::kKeyIllegalRequest, sense::kAscInvalidOpcode});
  const auto data = sense::FixedSense(key, asc);
  WriteScsiOutcome(block, {.transferred = 0,
                           .scsiStatus = scsi_block::kStatusCheckCondition,
                           .sense = std::span<const std::uint8_t>(data)});
}

PassThroughResult Failed(const ServedDevice& device, const Answer& answer) {
  // A reason given on the answer wins; otherwise the device's own failReason applies.
  return PassThroughResult::Failure(answer.reason ? answer.reason : device.spec.failReason);
}

// A request the device never answers: the system gives up at its time-out.
PassThroughResult Hung() { return PassThroughResult::Failure(FailureReason::kTimedOut); }

// The current task file with the status (and error) a device returns.
void WriteAtaStatus(std::span<std::uint8_t> block, std::uint8_t status,
                    std::optional<std::uint8_t> error) {
  // Starting from the registers as sent leaves every register except status (and error, when
  // given) as the sender wrote it.
  TaskFile registers = DecodeAtaBlock(block)->current;
  registers[ata_block::kStatus] = status;
  if (error) registers[ata_block::kError] = *error;
  WriteAtaOutcome(block, registers);
}

// The device register bits a rule compares: DEV (bit 4) and LBA bits 27:24.
// Bits 7 and 5 are obsolete and bit 6 (LBA rather than CHS addressing) is
// not applicable to IDENTIFY DEVICE or SMART, so senders differ there: A0h,
// 40h and 00h all address device 0, as a disk takes them.
constexpr std::uint8_t kDeviceBitsLookedAt = 0x1F;

// Sizes must agree, and only the device register is masked. Rule A0h against sent 40h compares 00h
// with 00h and matches.
bool SameTaskFile(std::span<const std::uint8_t, 7> rule, std::span<const std::uint8_t> sent) {
  if (sent.size() != rule.size()) return false;
  for (std::size_t i = 0; i < rule.size(); ++i) {
    const std::uint8_t mask = i == ata_block::kDevice ? kDeviceBitsLookedAt : 0xFF;
    if ((rule[i] & mask) != (sent[i] & mask)) return false;
  }
  return true;
}

const Answer& ChooseAta(ServedDevice& device, const Request& request, Answer& owned) {
  const auto matches = [&request](const AtaRule& rule) {
    // An absent `flags` matches any direction.
    return SameTaskFile(rule.taskFile, request.command) &&
           (!rule.flags || *rule.flags == request.direction);
  };
  return Choose(device, device.spec.ata, device.ataHits, request, matches, owned,
                device.spec.ataDefault);
}

// The registers a disk returns after a carried command: the command's own
// (sector count, LBA, device) with the status, and the error register.
TaskFile CarriedRegisters(const CarriedAta& carried, std::uint8_t status, std::uint8_t error) {
  TaskFile registers = carried.taskFile;
  registers[ata_block::kError] = error;
  registers[ata_block::kStatus] = status;
  return registers;
}

// A carried command the disk completed, `transferred` bytes moved: a good
// status, or with CK_COND the registers in a check condition.
PassThroughResult Completed(const CarriedAta& carried, std::uint32_t transferred,
                            std::span<std::uint8_t> block) {
  // Without CK_COND a completed carried command reports only a good status and no sense.
  if (!carried.checkCondition) {
    WriteScsiOutcome(block, {.transferred = transferred, .scsiStatus = scsi_block::kStatusGood});
    return PassThroughResult::Success();
  }
  // With CK_COND the success is reported as a check condition with RECOVERED ERROR, carrying the
  // registers with a completed status and error 0.
  const auto data = sat::StatusReturnSense(
      sense::kKeyRecoveredError, sat::kAscNone, sat::kAscqInformationAvailable,
      CarriedRegisters(carried, ata_block::kStatusCompleted, 0));
  WriteScsiOutcome(block, {.transferred = transferred,
                           .scsiStatus = scsi_block::kStatusCheckCondition,
                           .sense = std::span<const std::uint8_t>(data)});
  return PassThroughResult::Success();
}

// A carried command the disk aborted: ABORTED COMMAND with the registers.
PassThroughResult Aborted(const CarriedAta& carried, std::span<std::uint8_t> block) {
  const auto data = sat::StatusReturnSense(
      sense::kKeyAbortedCommand, sat::kAscNone, 0,
      CarriedRegisters(carried, ata_block::kStatusAborted, ata_block::kErrorAbort));
  WriteScsiOutcome(block, {.transferred = 0,
                           .scsiStatus = scsi_block::kStatusCheckCondition,
                           .sense = std::span<const std::uint8_t>(data)});
  return PassThroughResult::Success();
}

// A SCSI request that carries an ATA command: the ATA rules answer, and the
// bridge returns the data, an aborted command, or the failure.
PassThroughResult AnswerCarried(ServedDevice& device, const Request& request,
                                const CarriedAta& carried, std::span<std::uint8_t> block,
                                std::span<std::uint8_t> buffer) {
  // The ATA request takes the carried task file and direction but the SCSI request's transfer
  // length and payload. Choose also hands this ATA request to the responder's Respond.
  const Request ata{.kind = CommandKind::kAta,
                    .command = carried.taskFile,
                    .direction = carried.direction,
                    .transfer = request.transfer,
                    .payload = request.payload};
  Answer owned;
  const Answer& answer = ChooseAta(device, ata, owned);
  switch (answer.kind) {
    case Answer::Kind::kFail:
      return Failed(device, answer);
    case Answer::Kind::kHang:
      return Hung();
    case Answer::Kind::kAborted:
    // Both error kinds give the same ABORTED COMMAND sense; the answer's own sense keys are not
    // used here.
    case Answer::Kind::kCheckCondition:
      return Aborted(carried, block);
    case Answer::Kind::kData:
      if (request.direction == Direction::kIn) {
        // The copy is the least of answer, transfer and buffer: 512 bytes of data, transfer 256
        // and a 4096-byte buffer give 256 bytes copied and reported.
        const std::size_t n = std::min(
            {answer.data.size(), static_cast<std::size_t>(request.transfer), buffer.size()});
        std::copy_n(answer.data.begin(), n, buffer.begin());
        return Completed(carried, static_cast<std::uint32_t>(n), block);
      }
      [[fallthrough]];
    case Answer::Kind::kOk:
      // Data on a request that is not data-in copies nothing; data-out reports its whole transfer
      // length, and no-data reports 0.
      return Completed(carried, request.direction == Direction::kOut ? request.transfer : 0, block);
  }
  // Reached only for a kind outside the cases above.
  return PassThroughResult::Failure();
}

}  // namespace

PassThroughResult AnswerScsi(ServedDevice& device, const Request& request,
                             std::span<std::uint8_t> block, std::span<std::uint8_t> buffer) {
  // A carried command bypasses the SCSI rules and scsiDefault entirely.
  if (device.responder) {
    if (const auto carried = device.responder->Carried(request)) {
      return AnswerCarried(device, request, *carried, block, buffer);
    }
  }
  const auto matches = [&request](const ScsiRule& rule) {
    // The four-iterator std::equal also requires equal lengths, so a rule's CDB must match the
    // sent CDB in length and in every byte.
    return std::equal(rule.cdb.begin(), rule.cdb.end(), request.command.begin(),
                      request.command.end()) &&
           (!rule.direction || *rule.direction == request.direction) &&
           (!rule.transfer || *rule.transfer == request.transfer);
  };
  Answer owned;
  const Answer& answer = Choose(device, device.spec.scsi, device.scsiHits, request, matches, owned,
                                device.spec.scsiDefault);
  switch (answer.kind) {
    case Answer::Kind::kFail:
      return Failed(device, answer);
    case Answer::Kind::kHang:
      return Hung();
    case Answer::Kind::kCheckCondition:
    case Answer::Kind::kAborted:
      // Both kinds write a check condition with the answer's sense keys, or the default ones when
      // it has none.
      WriteCheckCondition(block, answer.sense);
      return PassThroughResult::Success();
    case Answer::Kind::kData:
      if (request.direction == Direction::kIn) {
        const std::size_t n = std::min(
            {answer.data.size(), static_cast<std::size_t>(request.transfer), buffer.size()});
        std::copy_n(answer.data.begin(), n, buffer.begin());
        WriteScsiOutcome(block,
                         {.transferred = answer.transferred.value_or(static_cast<std::uint32_t>(n)),
                          .scsiStatus = scsi_block::kStatusGood});
        return PassThroughResult::Success();
      }
      [[fallthrough]];  // data-out and no-data requests take data as a plain success
    case Answer::Kind::kOk: {
      const std::uint32_t sent = request.direction == Direction::kOut ? request.transfer : 0;
      WriteScsiOutcome(block, {.transferred = answer.transferred.value_or(sent),
                               .scsiStatus = scsi_block::kStatusGood});
      return PassThroughResult::Success();
    }
  }
  return PassThroughResult::Failure();
}

PassThroughResult AnswerAta(ServedDevice& device, const Request& request,
                            std::span<std::uint8_t> block, std::span<std::uint8_t> buffer) {
  Answer owned;
  const Answer& answer = ChooseAta(device, request, owned);
  switch (answer.kind) {
    case Answer::Kind::kFail:
      return Failed(device, answer);
    case Answer::Kind::kHang:
      return Hung();
    case Answer::Kind::kAborted:
    case Answer::Kind::kCheckCondition:
      WriteAtaStatus(block, ata_block::kStatusAborted, ata_block::kErrorAbort);
      return PassThroughResult::Success();
    case Answer::Kind::kData:
      if (request.direction == Direction::kIn) {
        // ATA data-in is also capped at kAtaAnswerBytes. Answer.transferred plays no part in the
        // ATA path.
        const std::size_t n = std::min({answer.data.size(), kAtaAnswerBytes,
                                        static_cast<std::size_t>(request.transfer), buffer.size()});
        std::copy_n(answer.data.begin(), n, buffer.begin());
      }
      [[fallthrough]];
    case Answer::Kind::kOk:
      // Error is not passed, so the error register stays as sent.
      WriteAtaStatus(block, ata_block::kStatusCompleted, std::nullopt);
      return PassThroughResult::Success();
  }
  return PassThroughResult::Failure();
}

PassThroughResult AnswerNvme(ServedDevice& device, const Request& request,
                             NvmeCompletion& completion, std::span<std::uint8_t> data) {
  // The match fields are taken from the submission queue entry, with NSID and CDW10 read
  // little-endian.
  const std::uint8_t opcode = request.command[sqe::kOpcode];
  const std::uint32_t nsid = ReadLe32(request.command, sqe::kNsid);
  const std::uint32_t cdw10 = ReadLe32(request.command, sqe::kCdw10);
  const auto matches = [&](const NvmeRule& rule) {
    return rule.opcode == opcode && (!rule.cdw10 || *rule.cdw10 == cdw10) &&
           (!rule.nsid || *rule.nsid == nsid);
  };
  Answer owned;
  // NVMe has no per-device default: when neither the responder nor any rule answers, the request
  // fails.
  const Answer& answer = Choose(device, device.spec.nvme, device.nvmeHits, request, matches, owned,
                                Answer::Kind::kFail);
  switch (answer.kind) {
    case Answer::Kind::kFail:
      return Failed(device, answer);
    case Answer::Kind::kHang:
      return Hung();
    case Answer::Kind::kAborted:
    case Answer::Kind::kCheckCondition:
      // Both error kinds complete with the invalid-field status and no data.
      completion = {0, kNvmeStatusInvalidField};
      return PassThroughResult::Success();
    case Answer::Kind::kData:
      // The NVMe copy ignores direction and request.transfer; only the data span limits it.
      std::copy_n(answer.data.begin(), std::min(answer.data.size(), data.size()), data.begin());
      [[fallthrough]];
    case Answer::Kind::kOk:
      completion = {0, 0};
      return PassThroughResult::Success();
  }
  return PassThroughResult::Failure();
}

}  // namespace zentrova::platform::sim
