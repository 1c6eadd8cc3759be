#pragma once
// How a device of the machine answers one pass-through request: its
// responder first, then its rules in order, then its default answer; the
// answer is then written into the request block and the data buffer as the
// system would.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

// A data-in ATA answer fills at most this many bytes.
inline constexpr std::size_t kAtaAnswerBytes = 512;

// A device of the machine as it serves requests: its rules, its responder
// (made from the registry) and how often each rule has answered (for
// `times`).
struct ServedDevice {
  explicit ServedDevice(Device d, std::unique_ptr<Responder> r = nullptr)
      : spec(std::move(d)),
        responder(std::move(r)),
        scsiHits(spec.scsi.size(), 0),
        ataHits(spec.ata.size(), 0),
        nvmeHits(spec.nvme.size(), 0) {}
  Device spec;
  std::unique_ptr<Responder> responder;
  std::vector<std::uint32_t> scsiHits;
  std::vector<std::uint32_t> ataHits;
  std::vector<std::uint32_t> nvmeHits;
  std::uint32_t requests = 0;  // requests that reached the device (hangAfter, vanishAfter)
};

// `request` describes the block, which can be sent. On failure block and
// buffer are untouched, and the result carries the reason the machine file
// gives.
PassThroughResult AnswerScsi(ServedDevice& device, const Request& request,
                             std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);
PassThroughResult AnswerAta(ServedDevice& device, const Request& request,
                            std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);

// An NVMe admin command; `request.command` is its submission queue entry.
PassThroughResult AnswerNvme(ServedDevice& device, const Request& request,
                             NvmeCompletion& completion, std::span<std::uint8_t> data);

}  // namespace zentrova::platform::sim
