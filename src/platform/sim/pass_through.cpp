#include "platform/sim/pass_through.h"

#include <algorithm>

#include "platform/request_blocks.h"

namespace zentrova::platform::sim {
namespace {

bool TimesLeft(const std::optional<std::uint32_t>& times, std::uint32_t hits) {
  return !times || hits < *times;
}

// The responder's answer, or the first matching rule's, or the default.
// `owned` keeps a responder's answer alive.
template <typename Rule, typename Matches>
const Answer& Choose(ServedDevice& device, const std::vector<Rule>& rules,
                     std::vector<std::uint32_t>& hits, const Request& request, Matches matches,
                     Answer& owned, Answer::Kind fallback) {
  if (device.responder) {
    if (auto answer = device.responder->Respond(request)) {
      owned = std::move(*answer);
      return owned;
    }
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (matches(rules[i]) && TimesLeft(rules[i].times, hits[i])) {
      ++hits[i];
      return rules[i].answer;
    }
  }
  owned.kind = fallback;
  return owned;
}

void WriteCheckCondition(std::span<std::uint8_t> block) {
  using namespace scsi_block;
  block[kScsiStatus] = sense::kScsiStatusCheckCondition;
  WriteLe32(block, kDataTransferLength, 0);
  const std::size_t room = std::min<std::size_t>(block[kSenseInfoLength], kSenseAreaSize);
  std::fill_n(block.begin() + kSenseArea, room, 0);
  std::uint8_t data[sense::kSize] = {};
  data[sense::kResponseCode] = sense::kCurrentFixed;
  data[sense::kSenseKey] = sense::kIllegalRequest;
  data[sense::kAdditionalLength] = sense::kSize - (sense::kAdditionalLength + 1);
  data[sense::kAsc] = sense::kInvalidOpcode;
  std::copy_n(data, std::min(room, sense::kSize), block.begin() + kSenseArea);
}

}  // namespace

bool AnswerScsi(ServedDevice& device, const Request& request, std::span<std::uint8_t> block,
                std::span<std::uint8_t> buffer) {
  using namespace scsi_block;
  const auto matches = [&request](const ScsiRule& rule) {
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
      return false;
    case Answer::Kind::kCheckCondition:
    case Answer::Kind::kAborted:
      WriteCheckCondition(block);
      return true;
    case Answer::Kind::kData:
      if (request.direction == Direction::kIn) {
        const std::size_t n = std::min(
            {answer.data.size(), static_cast<std::size_t>(request.transfer), buffer.size()});
        std::copy_n(answer.data.begin(), n, buffer.begin());
        block[kScsiStatus] = sense::kScsiStatusGood;
        WriteLe32(block, kDataTransferLength,
                  answer.transferred.value_or(static_cast<std::uint32_t>(n)));
        return true;
      }
      [[fallthrough]];  // data-out and no-data requests take data as a plain success
    case Answer::Kind::kOk: {
      const std::uint32_t sent = request.direction == Direction::kOut ? request.transfer : 0;
      block[kScsiStatus] = sense::kScsiStatusGood;
      WriteLe32(block, kDataTransferLength, answer.transferred.value_or(sent));
      return true;
    }
  }
  return false;
}

bool AnswerAta(ServedDevice& device, const Request& request, std::span<std::uint8_t> block,
               std::span<std::uint8_t> buffer) {
  using namespace ata_block;
  const auto matches = [&request](const AtaRule& rule) {
    return std::equal(rule.taskFile.begin(), rule.taskFile.end(), request.command.begin(),
                      request.command.end()) &&
           (!rule.flags || *rule.flags == request.direction);
  };
  Answer owned;
  const Answer& answer = Choose(device, device.spec.ata, device.ataHits, request, matches, owned,
                                device.spec.ataDefault);
  switch (answer.kind) {
    case Answer::Kind::kFail:
      return false;
    case Answer::Kind::kAborted:
    case Answer::Kind::kCheckCondition:
      block[kCurrentTaskFile + ata_status::kErrorRegister] = ata_status::kErrorAbort;
      block[kCommandByte] = ata_status::kReady | kStatusError;
      return true;
    case Answer::Kind::kData:
      if (request.direction == Direction::kIn) {
        const std::size_t n = std::min({answer.data.size(), ata_status::kIdentifySize,
                                        static_cast<std::size_t>(request.transfer), buffer.size()});
        std::copy_n(answer.data.begin(), n, buffer.begin());
      }
      [[fallthrough]];
    case Answer::Kind::kOk:
      block[kCommandByte] = ata_status::kReady | ata_status::kSeekComplete;
      return true;
  }
  return false;
}

}  // namespace zentrova::platform::sim
