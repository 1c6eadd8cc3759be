/*
 * Turns a finished or stopped capacity run into report text. Small formatters render sizes,
 * speeds, failing blocks and restore outcomes, VerdictSentence phrases the classification, and
 * CapacityText assembles them all into aligned labelled lines. BytesPerSecond, Seconds and
 * HexBytes are shared with the JSON form.
 */
#include "capacity/capacity_text.h"

#include "core/text.h"

namespace zentrova::capacity {

namespace {

// MB and GB are decimal and GiB is binary, so 4294967296 bytes prints as 4.3 GB and 4.0 GiB.
constexpr double kBytesPerMb = 1e6;
constexpr double kBytesPerGb = 1e9;
constexpr double kBytesPerGib = 1073741824.0;
constexpr double kMicrosecondsPerSecond = 1e6;

std::string Size(std::uint64_t bytes) {
  const double b = static_cast<double>(bytes);
  return core::Format("%llu bytes (%.1f GB, %.1f GiB)", static_cast<unsigned long long>(bytes),
                      b / kBytesPerGb, b / kBytesPerGib);
}

std::string Megabytes(std::uint64_t bytes) {
  return core::Format("%.1f MB", static_cast<double>(bytes) / kBytesPerMb);
}

// Empty means BytesPerSecond had zero bytes or zero time.
std::string Speed(std::optional<double> bytesPerSecond) {
  return bytesPerSecond ? core::Format("%.1f MB/s", *bytesPerSecond / kBytesPerMb) : "not measured";
}

// A good block has no failure to describe and gets only its position.
std::string FailureText(const CheckedBlock& b) {
  const std::string at = "the block at byte " + std::to_string(b.offset);
  switch (b.kind) {
    case CheckedBlock::Kind::kMisplaced:
      return at + " holds the test block written at byte " + std::to_string(b.from);
    case CheckedBlock::Kind::kLost:
      // The head kept from a lost block is shown as hex pairs, followed by an ellipsis.
      return at + " read back " + HexBytes(b.head) + " ...";
    case CheckedBlock::Kind::kUnreadable:
      return at + ": " + b.error;
    case CheckedBlock::Kind::kGood:
      break;
  }
  return at;
}

// The failure form adds the first mismatching offset and the refused requests only when they are
// present.
std::string RestoreText(const RestoreOutcome& r) {
  if (r.ok()) {
    return std::to_string(r.blocks) + " blocks written back and read back as they were";
  }
  std::string text = std::to_string(r.blocks) + " blocks written back; " +
                     std::to_string(r.unverified) + " read back otherwise";
  if (r.firstUnverified) text += " (the first at byte " + std::to_string(*r.firstUnverified) + ")";
  if (r.failedRequests) text += "; " + std::to_string(r.failedRequests) + " requests failed";
  return text;
}

}  // namespace

// Zero bytes or zero time gives no speed instead of a division by zero. For example, 104857600
// bytes in 2000000 us is 52428800 B/s, printed as 52.4 MB/s.
std::optional<double> BytesPerSecond(std::uint64_t bytes, std::uint64_t microseconds) {
  if (bytes == 0 || microseconds == 0) return std::nullopt;
  return static_cast<double>(bytes) * kMicrosecondsPerSecond / static_cast<double>(microseconds);
}

double Seconds(std::uint64_t microseconds) {
  return static_cast<double>(microseconds) / kMicrosecondsPerSecond;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Pairs are separated by single spaces with none leading: {0x0A, 0xFF} gives "0A FF".
  for (std::uint8_t b : bytes) out += core::Format(out.empty() ? "%02X" : " %02X", b);
  return out;
}

std::string VerdictSentence(const ProbeReport& report) {
  const auto& r = report.result;
  const std::string at = std::to_string(r.usableBytes);
  switch (r.verdict) {
    case Verdict::kGenuine:
      return "genuine: every test block read back as it was written";
    case Verdict::kWrapAround:
      return "wrap-around: writes past " + at + " bytes land on earlier blocks";
    case Verdict::kLimbo:
      return "limbo: writes from byte " + at + " on are lost";
    case Verdict::kChain:
      return "chain: writes past byte " + at + " land on other blocks, in no single wrap";
    case Verdict::kDamaged:
      // The "?" appears only when a damaged classification carries no first failure.
      return "damaged: " + (r.firstFailure ? FailureText(*r.firstFailure) : std::string("?"));
  }
  return {};
}

std::string CapacityText(const CapacityRun& run) {
  const ProbeReport& p = run.report;
  const Tally& t = p.tally;
  std::string s = "Capacity verification of " + run.disk.path;
  if (!run.disk.model.empty()) s += ": " + run.disk.model;
  if (!run.disk.serial.empty()) s += ", serial " + run.disk.serial;
  s += "\n";
  // Labels are left-aligned in 13 columns so the colons line up.
  const auto line = [&](const char* label, const std::string& text) {
    s += core::Format("  %-13s: %s\n", label, text.c_str());
  };
  // An earlier run is reported only when recovery found something to put right.
  if (run.recovery && run.recovery->kind != Recovery::Kind::kNothing) {
    line("Earlier run", "interrupted; " + RestoreText(run.recovery->restore));
  }
  line("Claimed size", Size(run.disk.sizeBytes));
  if (p.finished) {
    line("Verdict", VerdictSentence(p));
    line("Usable size", Size(p.result.usableBytes));
    // For a damaged disk the verdict sentence already names the first failure, so it is not
    // repeated here.
    if (p.result.firstFailure && p.result.verdict != Verdict::kDamaged) {
      line("First failure", FailureText(*p.result.firstFailure));
    }
  } else {
    line("Verdict", "none: " + p.error);
  }
  // Only the stream counters feed these speeds, so a run with no timed large request shows "not
  // measured".
  line("Write speed", Speed(BytesPerSecond(t.streamWriteBytes, t.streamWriteMicroseconds)));
  line("Read speed", Speed(BytesPerSecond(t.streamReadBytes, t.streamReadMicroseconds)));
  // The first figure stops before the restore; the second, taken from the tally, includes it.
  line("Time", core::Format("verdict after %.1f s; %.1f s with the restore",
                            Seconds(p.verdictMicroseconds), Seconds(t.microseconds)));
  line("Written", core::Format("%llu bytes (%s, the restore included); read %s",
                               static_cast<unsigned long long>(t.bytesWritten),
                               Megabytes(t.bytesWritten).c_str(), Megabytes(t.bytesRead).c_str()));
  line("Write cache",
       "a cache of up to " + Megabytes(p.flushBytes) + " could not hide a smaller size");
  line("Restore", RestoreText(p.restore));
  return s;
}

}  // namespace zentrova::capacity
