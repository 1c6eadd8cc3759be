// "noise": a hostile device for robustness tests. It answers every data-in
// request, SCSI and ATA, with pseudo-random bytes (the whole transfer
// length, up to `size`), and can claim to have sent more than it did.
//
// params: "seed" (number, default 1), "size" (bytes per answer, default
// 65536), "claim" (the transferred length reported back; default: the
// bytes actually sent).

#include <random>

#include "emulators/emulator_support.h"
#include "platform/sim/responder.h"

namespace zentrova::emulators {

namespace {

constexpr std::uint32_t kMaxNoise = 1u << 20;

class NoiseResponder final : public Responder {
 public:
  NoiseResponder(std::uint32_t seed, std::uint32_t size, std::optional<std::uint32_t> claim)
      : random_(seed), size_(size), claim_(claim) {}

  std::optional<Answer> Respond(const Request& request) override {
    if (request.direction != Direction::kIn) return Answer{.kind = Answer::Kind::kOk};
    Answer answer{.kind = Answer::Kind::kData};
    answer.data.resize(std::min(request.transfer, size_));
    for (std::uint8_t& b : answer.data) b = static_cast<std::uint8_t>(random_());
    answer.transferred = claim_;
    return answer;
  }

 private:
  std::mt19937 random_;
  std::uint32_t size_;
  std::optional<std::uint32_t> claim_;
};

}  // namespace

std::unique_ptr<Responder> MakeNoiseResponder(const nlohmann::ordered_json& params) {
  Params p(params);
  const std::uint32_t seed = p.Number("seed", 1, 0xFFFFFFFF);
  const std::uint32_t size = p.Number("size", 65536, kMaxNoise);
  const bool claims = params.contains("claim");
  const std::uint32_t claim = p.Number("claim", 0, 0xFFFFFFFF);
  p.Finish();
  return std::make_unique<NoiseResponder>(
      seed, size, claims ? std::optional<std::uint32_t>(claim) : std::nullopt);
}

}  // namespace zentrova::emulators
