#include "bulk_only.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>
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

// The command block a CBW carries.
std::span<const std::uint8_t> CdbOf(std::span<const std::uint8_t> cbw) {
  return cbw.subspan(bot::kCbwCb,
                     std::min<std::size_t>(cbw[bot::kCbwCbLength], bot::kCbwCbCapacity));
}

// Seconds since boot, as /proc/uptime and the kernel log count them.
double Uptime() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One line of the gadget's log for each command block: when it came, its
// number (from 1), the command block and what became of it.
void LogCommand(std::uint32_t number, std::span<const std::uint8_t> cdb, std::uint32_t length,
                const char* outcome) {
  std::string hex;
  for (const std::uint8_t byte : cdb) {
    char text[sizeof(" 00")];
    std::snprintf(text, sizeof text, " %02X", byte);
    hex += text;
  }
  std::fprintf(stderr, "zentrova-gadget: %.3f #%" PRIu32 " cdb%s len %" PRIu32 ": %s\n", Uptime(),
               number, hex.c_str(), length, outcome);
}

const char* OutcomeText(const ScsiAnswer& answer) {
  if (answer.hang) return "never answered";
  return answer.good ? "good" : "check condition";
}

// One command block the device answers, or leaves unanswered when its
// rule or default says so (the host gives up and resets the device).
void Serve(const FunctionFs& ep, DriveResponder& responder, FaultCounter& faults,
           std::span<const std::uint8_t> cbw) {
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t length = std::min(platform::ReadLe32(cbw, bot::kCbwLength), kMaxTransfer);
  const bool in = cbw[bot::kCbwFlags] & bot::kFlagIn;
  const auto cdb = CdbOf(cbw);
  const DataPhase phase = length == 0 ? DataPhase::kNone : in ? DataPhase::kIn : DataPhase::kOut;

  std::vector<std::uint8_t> payload;
  if (phase == DataPhase::kOut) payload = ReceiveData(ep.BulkOut(), length);
  if (faults.Latency().count() > 0) std::this_thread::sleep_for(faults.Latency());
  ScsiAnswer answer = responder.Answer(cdb, phase, length, payload);
  if (!answer.quiet || !answer.good) LogCommand(faults.Count(), cdb, length, OutcomeText(answer));
  if (answer.hang) return;
  // A medium's request takes its time, in real time too.
  std::this_thread::sleep_until(started + answer.mediumTime);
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
  FaultCounter faults(responder.Faults());
  for (;;) {
    const ssize_t n = read(endpoints.BulkOut(), cbw, sizeof cbw);
    if (n < 0 && Transient(errno)) {
      usleep(kRetryPauseUs);
      continue;
    }
    if (n < 0) return std::string("reading a command block: ") + std::strerror(errno);
    if (static_cast<std::size_t>(n) != bot::kCbwSize || std::memcmp(cbw, "USBC", 4) != 0) continue;
    const std::span<const std::uint8_t> block(cbw, bot::kCbwSize);
    switch (faults.Next()) {
      case Fate::kAnswer:
        Serve(endpoints, responder, faults, block);
        break;
      case Fate::kHang:
        LogCommand(faults.Count(), CdbOf(block), platform::ReadLe32(block, bot::kCbwLength),
                   "never answered (the device hangs)");
        break;
      case Fate::kVanish:
        LogCommand(faults.Count(), CdbOf(block), platform::ReadLe32(block, bot::kCbwLength),
                   "the device leaves the bus");
        return "left the bus after " + std::to_string(faults.Count() - 1) + " command blocks";
    }
  }
}

}  // namespace zentrova::vm
