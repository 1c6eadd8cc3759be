/*
 * Builds the JSON object of a capacity run. It holds the disk identity, whether the probe
 * finished, the verdict, the first failing block, stream speeds, timings, byte counts, restore
 * results and any interrupted earlier run. Every key is always written, and fields that do not
 * apply are null rather than absent, so the key set is the same for every run. KindName and
 * RecoveryName supply the enum values as lowercase strings.
 */
#include "app/capacity_report.h"

namespace zentrova::app {

namespace {

using capacity::CheckedBlock;

const char* KindName(CheckedBlock::Kind kind) {
  switch (kind) {
    case CheckedBlock::Kind::kGood:
      return "good";
    case CheckedBlock::Kind::kMisplaced:
      return "misplaced";
    case CheckedBlock::Kind::kLost:
      return "lost";
    case CheckedBlock::Kind::kUnreadable:
      return "unreadable";
  }
  // Fallback for a value outside the enum, so a name is always returned.
  return "good";
}

const char* RecoveryName(capacity::Recovery::Kind kind) {
  switch (kind) {
    case capacity::Recovery::Kind::kNothing:
      return "nothing";
    case capacity::Recovery::Kind::kRestored:
      return "restored";
    case capacity::Recovery::Kind::kUnproven:
      return "unproven";
    case capacity::Recovery::Kind::kOtherDisk:
      return "other-disk";
  }
  return "nothing";
}

}  // namespace

nlohmann::json CapacityJson(const capacity::CapacityRun& run) {
  using nlohmann::json;
  const capacity::ProbeReport& p = run.report;
  const capacity::Tally& t = p.tally;
  // Turns an optional-like value into its content, or into null when it is empty.
  const auto orNull = [](const auto& v) { return v ? json(*v) : json(nullptr); };
  json out;
  out["device"] = run.disk.path;
  // An empty model or serial is written as null, not as an empty string.
  out["model"] = run.disk.model.empty() ? json(nullptr) : json(run.disk.model);
  out["serial"] = run.disk.serial.empty() ? json(nullptr) : json(run.disk.serial);
  out["claimedBytes"] = run.disk.sizeBytes;
  out["finished"] = p.finished;
  // The error is kept only for an unfinished run; verdict and usableBytes only for a finished one.
  out["error"] = p.finished ? json(nullptr) : json(p.error);
  out["verdict"] = p.finished ? json(capacity::VerdictName(p.result.verdict)) : json(nullptr);
  out["usableBytes"] = p.finished ? json(p.result.usableBytes) : json(nullptr);
  out["wrapBytes"] = orNull(p.result.wrapBytes);
  json failure = nullptr;
  // For a finished run with a failure, each kind-specific field is null except the one for that
  // kind. writtenAtBytes is set for misplaced, readHex for lost, and error for unreadable.
  if (p.finished && p.result.firstFailure) {
    const CheckedBlock& b = *p.result.firstFailure;
    failure = {
        {"offsetBytes", b.offset},
        {"kind", KindName(b.kind)},
        {"writtenAtBytes", b.kind == CheckedBlock::Kind::kMisplaced ? json(b.from) : json(nullptr)},
        {"readHex",
         b.kind == CheckedBlock::Kind::kLost ? json(capacity::HexBytes(b.head)) : json(nullptr)},
        {"error", b.kind == CheckedBlock::Kind::kUnreadable ? json(b.error) : json(nullptr)}};
  }
  out["firstFailure"] = failure;
  // Null whenever BytesPerSecond yields nothing for these byte and microsecond totals.
  out["writeBytesPerSecond"] =
      orNull(capacity::BytesPerSecond(t.streamWriteBytes, t.streamWriteMicroseconds));
  out["readBytesPerSecond"] =
      orNull(capacity::BytesPerSecond(t.streamReadBytes, t.streamReadMicroseconds));
  out["verdictSeconds"] = capacity::Seconds(p.verdictMicroseconds);
  out["seconds"] = capacity::Seconds(t.microseconds);
  out["bytesWritten"] = t.bytesWritten;
  out["bytesRead"] = t.bytesRead;
  // The probe's flushBytes, published under the name cacheHiddenUpToBytes.
  out["cacheHiddenUpToBytes"] = p.flushBytes;
  out["restored"] = p.restore.ok();
  out["restoredBlocks"] = p.restore.blocks;
  out["unverifiedBlocks"] = p.restore.unverified;
  json recovery = nullptr;
  // interruptedRun stays null both with no recovery and with a recovery that found nothing.
  if (run.recovery && run.recovery->kind != capacity::Recovery::Kind::kNothing) {
    recovery = {{"outcome", RecoveryName(run.recovery->kind)},
                {"blocks", run.recovery->blocks},
                {"journalCutShort", run.recovery->cutShort}};
  }
  out["interruptedRun"] = recovery;
  return out;
}

}  // namespace zentrova::app
