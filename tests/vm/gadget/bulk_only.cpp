#include "bulk_only.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/request_blocks.h"

namespace zentrova::vm {

namespace {

constexpr std::size_t kReadSize = 512;
constexpr std::uint32_t kMaxTransfer = 16 * 1024 * 1024;
constexpr useconds_t kRetryPauseUs = 10000;

bool Transient(int error) { return error == EINTR || error == ESHUTDOWN || error == EAGAIN; }

// The data-out bytes of a command; as many as the host sent.
std::vector<std::uint8_t> ReceiveData(int out, std::uint32_t length) {
  std::vector<std::uint8_t> data(length);
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = read(out, data.data() + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

void SendStatus(int in, std::span<const std::uint8_t> cbw, std::uint32_t residue, bool good) {
  std::uint8_t csw[bot::kCswSize] = {'U', 'S', 'B', 'S'};
  std::memcpy(csw + bot::kCswTag, cbw.data() + bot::kCbwTag, 4);
  platform::WriteLe32(csw, bot::kCswResidue, residue);
  csw[bot::kCswStatus] = good ? bot::kStatusGood : bot::kStatusFailed;
  (void)!write(in, csw, sizeof csw);
}

void Serve(const FunctionFs& ep, DriveResponder& responder, std::span<const std::uint8_t> cbw) {
  const std::uint32_t length = std::min(platform::ReadLe32(cbw, bot::kCbwLength), kMaxTransfer);
  const bool in = cbw[bot::kCbwFlags] & bot::kFlagIn;
  const std::size_t cbLength = std::min<std::size_t>(cbw[bot::kCbwCbLength], bot::kCbwCbCapacity);
  const auto cdb = cbw.subspan(bot::kCbwCb, cbLength);
  const DataPhase phase = length == 0 ? DataPhase::kNone : in ? DataPhase::kIn : DataPhase::kOut;

  std::vector<std::uint8_t> payload;
  if (phase == DataPhase::kOut) payload = ReceiveData(ep.BulkOut(), length);
  ScsiAnswer answer = responder.Answer(cdb, phase, length, payload);
  std::uint32_t residue = length;
  if (phase == DataPhase::kIn) {
    if (answer.data.size() > length) answer.data.resize(length);
    (void)!write(ep.BulkIn(), answer.data.data(), answer.data.size());  // empty: a short packet
    residue = length - static_cast<std::uint32_t>(answer.data.size());
  } else if (phase == DataPhase::kOut) {
    residue = length - static_cast<std::uint32_t>(payload.size());
  }
  SendStatus(ep.BulkIn(), cbw, residue, answer.good);
}

}  // namespace

std::string ServeBulkOnly(const FunctionFs& endpoints, DriveResponder& responder) {
  std::uint8_t cbw[kReadSize];
  for (;;) {
    const ssize_t n = read(endpoints.BulkOut(), cbw, sizeof cbw);
    if (n < 0 && Transient(errno)) {
      usleep(kRetryPauseUs);
      continue;
    }
    if (n < 0) return std::string("reading a command block: ") + std::strerror(errno);
    if (static_cast<std::size_t>(n) != bot::kCbwSize || std::memcmp(cbw, "USBC", 4) != 0) continue;
    Serve(endpoints, responder, std::span<const std::uint8_t>(cbw, bot::kCbwSize));
  }
}

}  // namespace zentrova::vm
