/*
 * Wraps a block device in two layers. CountedDisk times each request and adds its bytes to a
 * shared Tally. GuardedDisk, on top of it, saves the original bytes to the journal before it
 * allows writes, tracks saved ranges in a merged interval map, and at the end writes the originals
 * back and checks them. Begin must come first, Save before any Write to a range, and Restore last;
 * the journal is removed only after a fully verified restore.
 */
#include "capacity/guarded_disk.h"

#include <algorithm>
#include <chrono>

#include "capacity/probe_marker.h"

namespace zentrova::capacity {

namespace {

std::uint64_t MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

}  // namespace

// The device's own timing is used when it reports one; otherwise the wall-clock time measured
// around the call is used.
std::uint64_t CountedDisk::Elapsed(const platform::BlockIoResult& r,
                                   std::uint64_t measuredUs) const {
  return r.elapsedMicroseconds.value_or(measuredUs);
}

platform::BlockIoResult CountedDisk::Read(std::uint64_t offset, std::span<std::uint8_t> into) {
  const auto start = std::chrono::steady_clock::now();
  auto r = device_.Read(offset, into);
  const std::uint64_t us = Elapsed(r, MicrosecondsSince(start));
  // Time is counted even for a failed request, but bytes only on success, and the speed counters
  // only for requests of kSpeedRequestBytes or more.
  tally_.microseconds += us;
  if (!r) return r;
  tally_.bytesRead += into.size();
  if (into.size() >= kSpeedRequestBytes) {
    tally_.streamReadBytes += into.size();
    tally_.streamReadMicroseconds += us;
  }
  return r;
}

platform::BlockIoResult CountedDisk::Write(std::uint64_t offset,
                                           std::span<const std::uint8_t> bytes) {
  const auto start = std::chrono::steady_clock::now();
  auto r = device_.Write(offset, bytes);
  const std::uint64_t us = Elapsed(r, MicrosecondsSince(start));
  tally_.microseconds += us;
  if (!r) return r;
  tally_.bytesWritten += bytes.size();
  if (bytes.size() >= kSpeedRequestBytes) {
    tally_.streamWriteBytes += bytes.size();
    tally_.streamWriteMicroseconds += us;
  }
  return r;
}

RestoreOutcome RestoreOriginals(CountedDisk& disk, const std::vector<SavedBlocks>& originals,
                                std::uint64_t key) {
  RestoreOutcome out;
  const std::uint32_t block = disk.device().BlockBytes();
  // Because originals are written back in reverse save order, a range saved twice gets its
  // first-saved bytes last.
  for (auto it = originals.rbegin(); it != originals.rend(); ++it) {
    if (!disk.Write(it->offset, it->bytes)) ++out.failedRequests;
    // This counts every saved logical block, whether or not its write was accepted.
    out.blocks += it->bytes.size() / block;
  }
  std::vector<std::uint8_t> back;
  for (const SavedBlocks& saved : originals) {
    back.resize(saved.bytes.size());
    // A refused read skips the comparison for that whole extent and counts as one failed request.
    if (!disk.Read(saved.offset, back)) {
      ++out.failedRequests;
      continue;
    }
    for (std::size_t at = 0; at + block <= back.size(); at += block) {
      const auto want = std::span(saved.bytes).subspan(at, block);
      // Saved bytes that are this run's own marker were read from a place already written, so they
      // are not compared.
      if (IsMarker(want, key)) continue;
      if (std::equal(want.begin(), want.end(), back.begin() + at)) continue;
      ++out.unverified;
      // The lowest mismatching offset is kept, whatever order the extents were saved in.
      if (!out.firstUnverified || saved.offset + at < *out.firstUnverified)
        out.firstUnverified = saved.offset + at;
    }
  }
  return out;
}

bool GuardedDisk::Begin() {
  if (journal_.Append(EncodeHeader(header_))) return true;
  error_ = "cannot write the journal " + journal_.Where();
  return false;
}

bool GuardedDisk::Save(std::span<const Extent> extents) {
  std::string records;
  std::vector<SavedBlocks> read;
  // Every extent is read before anything is recorded, so a failed read returns false with the
  // journal and saved_ untouched.
  for (const Extent& e : extents) {
    SavedBlocks saved{e.offset, std::vector<std::uint8_t>(e.bytes)};
    if (const auto r = disk_.Read(e.offset, saved.bytes); !r) {
      error_ = "cannot read the block at byte " + std::to_string(e.offset) + ": " + r.error;
      return false;
    }
    records += EncodeOriginal(saved.offset, saved.bytes);
    read.push_back(std::move(saved));
  }
  if (!journal_.Append(records)) {
    error_ = "cannot write the journal " + journal_.Where();
    return false;
  }
  // Ranges are marked as saved only after the single journal append succeeds, so Write never
  // allows bytes whose originals are missing from the journal.
  for (SavedBlocks& saved : read) {
    std::uint64_t start = saved.offset;
    std::uint64_t end = saved.offset + saved.bytes.size();
    // Merge with the saved ranges it touches.
    auto it = saved_.upper_bound(start);
    // Touching ranges merge too. With {0→1 MiB, 2→3 MiB} saved, saving [1, 2) MiB starts at the
    // first entry, whose end equals 1 MiB, and folds both into {0→3 MiB}.
    if (it != saved_.begin() && std::prev(it)->second >= start) --it;
    while (it != saved_.end() && it->first <= end) {
      start = std::min(start, it->first);
      end = std::max(end, it->second);
      it = saved_.erase(it);
    }
    saved_[start] = end;
    originals_.push_back(std::move(saved));
  }
  return true;
}

bool GuardedDisk::Covered(std::uint64_t offset, std::uint64_t bytes) const {
  // Because overlapping and touching ranges are merged, the one range starting at or below offset
  // decides, so a write spanning adjacent saves is still covered.
  auto it = saved_.upper_bound(offset);
  if (it == saved_.begin()) return false;
  --it;
  return it->first <= offset && offset + bytes <= it->second;
}

platform::BlockIoResult GuardedDisk::Write(std::uint64_t offset,
                                           std::span<const std::uint8_t> bytes) {
  // A refused write never reaches CountedDisk, so it is neither sent to the device nor timed.
  if (!Covered(offset, bytes.size())) {
    return {false, "refused: the block at byte " + std::to_string(offset) + " was not saved",
            std::nullopt};
  }
  return disk_.Write(offset, bytes);
}

RestoreOutcome GuardedDisk::Restore() {
  const RestoreOutcome out = RestoreOriginals(disk_, originals_, header_.key);
  // A restore that is not fully proven leaves the journal in place, still holding the originals.
  if (out.ok()) journal_.Remove();
  return out;
}

}  // namespace zentrova::capacity
