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

namespace sense {
// Fixed-format sense data of an illegal request.
inline constexpr std::size_t kSize = 18;
inline constexpr std::size_t kResponseCode = 0;
inline constexpr std::size_t kSenseKey = 2;
inline constexpr std::size_t kAdditionalLength = 7;
inline constexpr std::size_t kAsc = 12;
inline constexpr std::uint8_t kCurrentFixed = 0x70;
inline constexpr std::uint8_t kIllegalRequest = 0x05;
inline constexpr std::uint8_t kInvalidOpcode = 0x20;
inline constexpr std::uint8_t kScsiStatusGood = 0x00;
inline constexpr std::uint8_t kScsiStatusCheckCondition = 0x02;
}  // namespace sense

namespace ata_status {
inline constexpr std::uint8_t kReady = 0x40;         // DRDY
inline constexpr std::uint8_t kSeekComplete = 0x10;  // DSC
inline constexpr std::uint8_t kErrorAbort = 0x04;    // ABRT in the error register
inline constexpr std::size_t kIdentifySize = 512;    // a data-in answer fills at most this
}  // namespace ata_status

// A device of the machine as it serves requests: its rules, its responder
// (made from the registry) and how often each rule has answered (for
// `times`).
struct ServedDevice {
  explicit ServedDevice(Device d, std::unique_ptr<Responder> r = nullptr)
      : spec(std::move(d)),
        responder(std::move(r)),
        scsiHits(spec.scsi.size(), 0),
        ataHits(spec.ata.size(), 0) {}
  Device spec;
  std::unique_ptr<Responder> responder;
  std::vector<std::uint32_t> scsiHits;
  std::vector<std::uint32_t> ataHits;
};

// `request` describes the block, which can be sent. On failure block and
// buffer are untouched, and the result carries the reason the machine file
// gives.
PassThroughResult AnswerScsi(ServedDevice& device, const Request& request,
                             std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);
PassThroughResult AnswerAta(ServedDevice& device, const Request& request,
                            std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);

}  // namespace zentrova::platform::sim
