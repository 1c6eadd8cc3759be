#pragma once
// The disk as the capacity verification writes it: a block is written only
// when its original bytes are safely in the journal, and at the end every
// block goes back, newest save first, and is read again to prove it.
// Every request is counted and timed.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "capacity/restore_journal.h"
#include "platform/block_device.h"

namespace zentrova::capacity {

struct Extent {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
};

// What the requests cost. The speeds count only requests of at least
// kSpeedRequestBytes, so the small scattered ones do not drag them down.
struct Tally {
  std::uint64_t bytesWritten = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t microseconds = 0;  // all requests
  std::uint64_t streamWriteBytes = 0;
  std::uint64_t streamWriteMicroseconds = 0;
  std::uint64_t streamReadBytes = 0;
  std::uint64_t streamReadMicroseconds = 0;
};
inline constexpr std::uint64_t kSpeedRequestBytes = 1 << 20;

// Reads and writes that count themselves into a tally.
class CountedDisk {
 public:
  CountedDisk(platform::BlockDevice& device, Tally& tally) : device_(device), tally_(tally) {}
  platform::BlockDevice& device() { return device_; }
  platform::BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into);
  platform::BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

 private:
  std::uint64_t Elapsed(const platform::BlockIoResult& r, std::uint64_t measuredUs) const;
  platform::BlockDevice& device_;
  Tally& tally_;
};

struct RestoreOutcome {
  std::uint64_t blocks = 0;                      // logical blocks written back
  std::uint64_t unverified = 0;                  // blocks that read back otherwise
  std::uint64_t failedRequests = 0;              // writes or reads the device refused
  std::optional<std::uint64_t> firstUnverified;  // byte offset
  bool ok() const { return unverified == 0 && failedRequests == 0; }
};

// Writes every saved original back, the newest first (a device that puts
// two addresses on one block gets the oldest bytes last, which are the
// true ones), then reads each back. A block whose saved bytes were this
// run's own test block (read from a place another write had reached) is
// not compared: its true original is saved under the other address.
RestoreOutcome RestoreOriginals(CountedDisk& disk, const std::vector<SavedBlocks>& originals,
                                std::uint64_t key);

class GuardedDisk {
 public:
  GuardedDisk(CountedDisk& disk, JournalStore& journal, JournalHeader header)
      : disk_(disk), journal_(journal), header_(std::move(header)) {}

  // Starts the journal. False when it cannot be written.
  bool Begin();
  // Reads the extents' bytes and saves them in the journal with one
  // append. An extent saved before is read and saved again (its newer
  // bytes restore first, its oldest last). False when a read or the
  // journal failed: nothing may be written then.
  bool Save(std::span<const Extent> extents);
  // Writes an extent that was saved; refuses one that was not.
  platform::BlockIoResult Write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  platform::BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) {
    return disk_.Read(offset, into);
  }
  // Puts every block back and, when all of it is proven, removes the journal.
  RestoreOutcome Restore();
  std::string error() const { return error_; }

 private:
  bool Covered(std::uint64_t offset, std::uint64_t bytes) const;

  CountedDisk& disk_;
  JournalStore& journal_;
  JournalHeader header_;
  std::vector<SavedBlocks> originals_;
  std::map<std::uint64_t, std::uint64_t> saved_;  // start -> end, merged
  std::string error_;
};

}  // namespace zentrova::capacity
