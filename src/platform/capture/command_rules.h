#pragma once
// The SCSI and ATA rules of a machine-file device that give back, in
// order, every answer a real device gave: one rule per distinct request
// (CDB or task file, direction and, for SCSI, the transfer length), split
// with `times` where the same request got different answers.

#include <span>

#include "platform/capture/captured_machine.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::capture {

// How one request was answered, in the terms of a rule.
sim::Answer AnswerOf(const CapturedCommand& command);

// The device for the requests sent to one device, in the order they were
// sent.
sim::Device DeviceRules(std::span<const CapturedCommand* const> commands);

}  // namespace zentrova::platform::capture
