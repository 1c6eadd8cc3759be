#pragma once
// The SCSI and ATA rules of a machine-file device that give back, in
// order, every answer a real device gave: one rule per distinct request
// (CDB or task file, direction and, for SCSI, the transfer length), split
// with `times` where the same request got different answers.

#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "platform/capture/captured_machine.h"

namespace zentrova::platform::capture {

// How one request was answered, in the terms of a rule.
struct RuleAnswer {
  enum class Kind { kFail, kCheckCondition, kOk, kData };
  Kind kind = Kind::kOk;
  std::vector<std::uint8_t> data;            // kData
  std::optional<std::uint32_t> transferred;  // when it differs from what the rule reports
  std::optional<FailureReason> reason;       // kFail: the reason the backend gave
  bool operator==(const RuleAnswer&) const = default;
};

RuleAnswer AnswerOf(const CapturedCommand& command);

// The device object ({"scsi": [...], "ata": [...]}) for the requests sent
// to one device, in the order they were sent.
nlohmann::ordered_json DeviceRules(std::span<const CapturedCommand* const> commands);

// A response block: a hex string, or {"size", "at"} with the stretches
// between long runs of zeros.
nlohmann::ordered_json BlockJson(std::span<const std::uint8_t> bytes);

}  // namespace zentrova::platform::capture
