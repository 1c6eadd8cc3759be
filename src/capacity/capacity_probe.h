#pragma once
// The capacity verification: does the disk hold what it claims?
//
// The probe writes test blocks (probe_marker.h) where a counterfeit disk
// gives itself away, reads them back and classifies what it finds
// (capacity_verdict.h):
//   1. a dense run of blocks at the start, [0, D): a wrap at any size puts
//      the first write past it somewhere in here, block for block;
//   2. one block every D bytes up to the end (and the last block): a
//      write past the real size lands in the dense run, or is lost;
//   3. a flush run right after the dense run, as long as the time allows:
//      it pushes the blocks above out of any write cache the disk hides
//      behind, before anything is read back;
//   4. when writes are lost from some place on (limbo), every block
//      between the last good and the first lost one, and the flush run
//      again, to find the exact place.
// D is about the square root of the claimed size times 16 KiB, so the dense
// run and the scattered blocks cost about the same. Every block is saved
// in the journal before it is written and restored at the end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capacity/capacity_verdict.h"
#include "capacity/guarded_disk.h"

namespace zentrova::capacity {

struct ProbeSettings {
  std::uint64_t key = 0;  // drawn for the run, never 0
  // The time the probe plans to reach its verdict in, from the speeds it
  // measures on the way (the restore comes after).
  std::uint64_t budgetMicroseconds = 50'000'000;
  std::uint64_t maxFlushBytes = std::uint64_t{1} << 30;
  // A line for each step, for a progress display; may be empty.
  std::function<void(const std::string&)> progress;
  // Asked between requests: true stops the probe without a verdict (the
  // restore still runs). May be empty.
  std::function<bool()> stopRequested;
};

struct ProbeReport {
  bool finished = false;  // false: `error` says what stopped it
  std::string error;
  Classification result;
  std::uint64_t denseBytes = 0;
  // A write cache up to this size cannot hide a smaller capacity.
  std::uint64_t flushBytes = 0;
  std::uint64_t verdictMicroseconds = 0;  // when the verdict was known
  Tally tally;                            // everything, the restore included
  RestoreOutcome restore;
};

// A whole run on an opened disk: the journal started, the probe, the
// restore. The journal must hold no earlier run (interrupted_run.h first).
ProbeReport VerifyDisk(platform::BlockDevice& device, JournalStore& journal,
                       const platform::DiskIdentity& identity, const ProbeSettings& settings);

}  // namespace zentrova::capacity
