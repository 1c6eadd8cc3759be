/*
 * Runs one capacity probe on a disk whose every write is first saved in the journal and whose
 * every request is timed. MakePlan lays out a dense run from byte 0, scattered blocks every D
 * bytes and the last block. Probe writes them through SaveAndWrite, sizes a flush run from the
 * measured speeds, reads everything back and hands the checked blocks to Classify. A limbo verdict
 * gets one finer pass. VerifyDisk stacks the device, the counting layer and the guarded layer, and
 * restores whenever the journal could be started.
 */
#include "capacity/capacity_probe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "capacity/probe_marker.h"

namespace zentrova::capacity {

namespace {

// Dense runs, flush runs and limbo searches are cut into requests of this size, which also qualify
// for the speed counters.
constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;     // dense and flush requests
constexpr std::uint64_t kScatterBytes = 4096;                     // one scattered test block
constexpr std::uint64_t kBalanceBytes = std::uint64_t{16} << 10;  // weighs D against the scatter
constexpr std::uint64_t kMaxDenseBytes = std::uint64_t{256} << 20;
// Extents are saved and written in batches of at least this many bytes: sixteen 1 MiB chunks, or
// 4096 scattered 4 KiB blocks, per journal append.
constexpr std::uint64_t kSaveBatchBytes = std::uint64_t{16} << 20;
constexpr std::size_t kHeadBytes = 16;

std::uint64_t RoundDown(std::uint64_t v, std::uint64_t unit) { return v / unit * unit; }

// The runs and blocks of a probe, in the order they are written.
struct Plan {
  std::uint32_t block = 512;
  std::uint64_t scatter = kScatterBytes;  // bytes of one scattered test block
  std::uint64_t dense = 0;                // D
  std::vector<Extent> denseRun;
  std::vector<Extent> scattered;
};

// Splits [from, to) into unit-sized pieces, the last one shorter: Chunks(0, 2.5 MiB, 1 MiB) gives
// 1, 1 and 0.5 MiB. It is empty when from >= to.
std::vector<Extent> Chunks(std::uint64_t from, std::uint64_t to, std::uint64_t unit) {
  std::vector<Extent> out;
  for (std::uint64_t at = from; at < to; at += std::min(unit, to - at)) {
    out.push_back({at, std::min(unit, to - at)});
  }
  return out;
}

Plan MakePlan(std::uint64_t size, std::uint32_t block) {
  Plan p;
  p.block = block;
  // The scattered block is never smaller than one logical block.
  p.scatter = std::max<std::uint64_t>(kScatterBytes, block);
  // For a 64 GiB disk, size times 16 KiB is 2^50, whose root is 32 MiB. D doubles from 1 MiB up to
  // 32 MiB, which gives 2047 scattered blocks at 32, 64, ... MiB plus the last 4 KiB.
  const auto balance = static_cast<std::uint64_t>(
      std::sqrt(static_cast<double>(size) * static_cast<double>(kBalanceBytes)));
  std::uint64_t dense = kChunkBytes;
  while (dense < balance && dense < kMaxDenseBytes) dense *= 2;
  // On a tiny disk, D is cut to a quarter of the size, kept a multiple of the scatter block and
  // never below one.
  dense = std::min(dense, RoundDown(size / 4, p.scatter));
  p.dense = std::max<std::uint64_t>(dense, p.scatter);
  p.denseRun = Chunks(0, std::min(p.dense, size), kChunkBytes);
  for (std::uint64_t at = p.dense; at + p.scatter <= size; at += p.dense) {
    p.scattered.push_back({at, p.scatter});
  }
  // The final whole block is added unless the stride already landed on it. The size check keeps
  // the subtraction from going below zero on disks smaller than two scatter blocks.
  const std::uint64_t last = RoundDown(size, block) - p.scatter;
  if (size >= 2 * p.scatter && (p.scattered.empty() || p.scattered.back().offset != last)) {
    p.scattered.push_back({last, p.scatter});
  }
  return p;
}

class Probe {
 public:
  Probe(GuardedDisk& disk, Tally& tally, const ProbeSettings& settings, std::uint64_t size,
        std::uint32_t block)
      : disk_(disk),
        tally_(tally),
        settings_(settings),
        size_(size),
        plan_(MakePlan(size, block)) {}

  ProbeReport Run();

 private:
  void Say(const std::string& line) const {
    if (settings_.progress) settings_.progress(line);
  }
  bool SaveAndWrite(const std::vector<Extent>& extents);
  bool WriteMarkers(const std::vector<Extent>& extents);
  void Check(const std::vector<Extent>& extents);
  std::uint64_t FlushBytes() const;
  std::optional<std::vector<Extent>> BetweenLastGoodAndFirstLost() const;
  bool Stopped() {
    if (!settings_.stopRequested || !settings_.stopRequested()) return false;
    report_.error = "stopped on request";
    return true;
  }
  bool Fail(const std::string& why) {
    report_.error = why;
    return false;
  }

  GuardedDisk& disk_;
  Tally& tally_;
  const ProbeSettings& settings_;
  std::uint64_t size_;
  Plan plan_;
  std::vector<CheckedBlock> checked_;
  ProbeReport report_;
};

// Each extent is filled with this run's markers for its own offsets. This always returns true: a
// refused write is recorded as one unreadable block at the extent's offset rather than stopping
// the probe.
bool Probe::WriteMarkers(const std::vector<Extent>& extents) {
  std::vector<std::uint8_t> bytes;
  for (const Extent& e : extents) {
    bytes.resize(e.bytes);
    FillMarkers(bytes, plan_.block, settings_.key, e.offset);
    if (const auto r = disk_.Write(e.offset, bytes); !r) {
      // A write the device refuses loses that block: it is checked as one.
      CheckedBlock b{e.offset, CheckedBlock::Kind::kUnreadable, 0, {}, "write: " + r.error};
      checked_.push_back(std::move(b));
    }
  }
  return true;
}

// Saving must come before writing, because GuardedDisk refuses writes outside saved ranges. A stop
// request or a failed save returns false with report_.error set, and the batch in hand is then not
// written.
bool Probe::SaveAndWrite(const std::vector<Extent>& extents) {
  std::vector<Extent> batch;
  std::uint64_t batchBytes = 0;
  const auto flush = [&] {
    if (batch.empty()) return true;
    if (Stopped()) return false;
    if (!disk_.Save(batch)) return Fail(disk_.error());
    WriteMarkers(batch);
    batch.clear();
    batchBytes = 0;
    return true;
  };
  for (const Extent& e : extents) {
    batch.push_back(e);
    batchBytes += e.bytes;
    if (batchBytes >= kSaveBatchBytes && !flush()) return false;
  }
  return flush();
}

// A failed read records one unreadable block at the extent's start. Otherwise each logical block
// is read against its own absolute offset: kForeign becomes misplaced (m.from is where it was
// written), kOther becomes lost with its head kept, and any other result counts as good.
void Probe::Check(const std::vector<Extent>& extents) {
  std::vector<std::uint8_t> bytes;
  for (const Extent& e : extents) {
    bytes.resize(e.bytes);
    if (const auto r = disk_.Read(e.offset, bytes); !r) {
      checked_.push_back({e.offset, CheckedBlock::Kind::kUnreadable, 0, {}, r.error});
      continue;
    }
    for (std::uint64_t at = 0; at + plan_.block <= e.bytes; at += plan_.block) {
      const auto one = std::span<const std::uint8_t>(bytes).subspan(at, plan_.block);
      const MarkerRead m = ReadMarker(one, settings_.key, e.offset + at);
      CheckedBlock b{e.offset + at, CheckedBlock::Kind::kGood, 0, {}, {}};
      if (m.kind == MarkerRead::Kind::kForeign) {
        b.kind = CheckedBlock::Kind::kMisplaced;
        b.from = m.from;
      } else if (m.kind == MarkerRead::Kind::kOther) {
        b.kind = CheckedBlock::Kind::kLost;
        b.head.assign(one.begin(), one.begin() + kHeadBytes);
      }
      checked_.push_back(std::move(b));
    }
  }
}

// As much flush as the time left before the verdict allows: each flushed
// byte is saved, written, read back and perhaps written once more for a
// limbo search; the blocks written so far still need reading back, and a
// limbo search saves, writes and reads a dense run's worth more. The
// restore comes after the verdict.
std::uint64_t Probe::FlushBytes() const {
  // Until a request of 1 MiB or more has been timed, the speeds fall back to 0.1 and 0.05
  // microseconds per byte, that is 10 MB/s writing and 20 MB/s reading.
  const double writeUsPerByte =
      tally_.streamWriteBytes ? double(tally_.streamWriteMicroseconds) / tally_.streamWriteBytes
                              : 0.1;
  const double readUsPerByte = tally_.streamReadBytes
                                   ? double(tally_.streamReadMicroseconds) / tally_.streamReadBytes
                                   : 0.05;
  const double rest = double(tally_.bytesWritten) * readUsPerByte +
                      double(plan_.dense) * (writeUsPerByte + 2 * readUsPerByte);
  const double left = double(settings_.budgetMicroseconds) - double(tally_.microseconds) - rest;
  if (left <= 0) return 0;
  // At the default speeds a flush byte costs 0.3 us, so 30 s left gives 100e6 bytes, which rounds
  // down to 95 MiB.
  const double perByte = 2 * writeUsPerByte + 2 * readUsPerByte;
  const auto bytes = static_cast<std::uint64_t>(left / perByte);
  // The flush run starts at D and must end at least D before the end of the disk.
  const std::uint64_t room = size_ > 2 * plan_.dense ? size_ - 2 * plan_.dense : 0;
  return RoundDown(std::min({bytes, settings_.maxFlushBytes, room}), kChunkBytes);
}

// After a first lost block: the blocks between the last good one below it
// and it, when there are any.
std::optional<std::vector<Extent>> Probe::BetweenLastGoodAndFirstLost() const {
  const std::uint64_t lost = report_.result.usableBytes;
  std::uint64_t good = 0;
  bool anyGood = false;
  for (const CheckedBlock& b : checked_) {
    // This finds the highest good block below the first lost one. With none, the search starts at
    // byte 0; it returns nothing when that block lies right below the lost one.
    if (b.kind == CheckedBlock::Kind::kGood && b.offset < lost && b.offset >= good) {
      good = b.offset;
      anyGood = true;
    }
  }
  const std::uint64_t from = anyGood ? good + plan_.block : 0;
  if (from >= lost) return std::nullopt;
  return Chunks(from, lost, kChunkBytes);
}

ProbeReport Probe::Run() {
  Say("Writing test blocks: " + std::to_string(plan_.denseRun.size()) + " MiB at the start and " +
      std::to_string(plan_.scattered.size()) + " blocks across the disk");
  // If either write stage fails, finished stays false and report_.error is set; VerifyDisk still
  // restores.
  if (!SaveAndWrite(plan_.denseRun) || !SaveAndWrite(plan_.scattered)) return report_;
  report_.denseBytes = plan_.dense;
  report_.flushBytes = FlushBytes();
  // The flush run may cover scattered block offsets, which are then saved a second time and
  // rewritten.
  const auto flush = Chunks(plan_.dense, plan_.dense + report_.flushBytes, kChunkBytes);
  if (!flush.empty()) {
    Say("Writing " + std::to_string(flush.size()) + " MiB to empty any write cache");
    if (!SaveAndWrite(flush)) return report_;
  }
  if (Stopped()) return report_;
  Say("Reading the test blocks back");
  // Nothing is read back until every write, flush included, is done, so the flush can push earlier
  // writes out of a cache first.
  Check(plan_.denseRun);
  Check(plan_.scattered);
  Check(flush);
  report_.result = Classify(checked_, size_, plan_.block);

  if (report_.result.verdict == Verdict::kLimbo) {
    if (const auto between = BetweenLastGoodAndFirstLost()) {
      Say("Finding where the writes start to be lost");
      // The flush run is rewritten without a new save, because it is already covered, to push the
      // new blocks out of a cache. Only the new range is then read; Classify judges it together
      // with the earlier checks.
      if (!SaveAndWrite(*between) || !WriteMarkers(flush) || Stopped()) return report_;
      Check(*between);
      report_.result = Classify(checked_, size_, plan_.block);
    }
  }
  // This time is taken before the restore that VerifyDisk runs next.
  report_.verdictMicroseconds = tally_.microseconds;
  report_.finished = true;
  return report_;
}

}  // namespace

ProbeReport VerifyDisk(platform::BlockDevice& device, JournalStore& journal,
                       const platform::DiskIdentity& identity, const ProbeSettings& settings) {
  Tally tally;
  CountedDisk counted(device, tally);
  GuardedDisk guarded(counted, journal, {identity, device.BlockBytes(), settings.key});
  ProbeReport report;
  // If the journal header cannot be written, the report carries that error and nothing is written
  // or restored.
  if (!guarded.Begin()) {
    report.error = guarded.error();
    return report;
  }
  Probe probe(guarded, tally, settings, device.SizeBytes(), device.BlockBytes());
  report = probe.Run();
  // The tally is copied after the restore so that its counts include the restore's requests.
  report.restore = guarded.Restore();
  report.tally = tally;
  return report;
}

}  // namespace zentrova::capacity
