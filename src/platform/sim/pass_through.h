#pragma once
// How a device of the machine answers one pass-through request: its
// responder first, then its rules in order, then its default answer; the
// answer is then written into the request block and the data buffer as the
// system would.

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

// A data-in ATA answer fills at most this many bytes.
inline constexpr std::size_t kAtaAnswerBytes = 512;

// `request` describes the block, which can be sent. On failure block and
// buffer are untouched, and the result carries the reason the machine file
// gives.
PassThroughResult AnswerScsi(Device& device, const Request& request, std::span<std::uint8_t> block,
                             std::span<std::uint8_t> buffer);
PassThroughResult AnswerAta(Device& device, const Request& request, std::span<std::uint8_t> block,
                            std::span<std::uint8_t> buffer);

}  // namespace zentrova::platform::sim
