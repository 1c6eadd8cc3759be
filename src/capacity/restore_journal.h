#pragma once
// The journal of the blocks a capacity verification overwrites: before a
// block is written, its original bytes are in the journal, on another disk,
// and safely there (the store syncs each append). A run that ends restores
// every block and removes the journal; a run that was interrupted leaves it,
// and the next run on the same disk restores from it before anything else.
//
// Layout: records one after another, each
//   length (4 bytes, little-endian: the payload's) | type (1) | payload |
//   check (8: FNV-1a of type and payload)
// The first record is the header (type 1): the disk's path, model, serial,
// size and block size and the run's key, one per line. Every other record
// (type 2) is an original: its byte offset (8 bytes, little-endian) and
// its bytes. A record cut short or whose check fails ends the journal: it
// was being appended when the run stopped, so the device write it guarded
// never happened.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/block_device.h"

namespace zentrova::capacity {

// Where a journal lives: one file per disk in the user's data folder.
class JournalStore {
 public:
  virtual ~JournalStore() = default;
  // The whole journal, or nothing when there is none.
  virtual std::optional<std::string> Load() = 0;
  // Adds bytes at the end; returns only once they are on the disk.
  virtual bool Append(std::string_view bytes) = 0;
  virtual bool Remove() = 0;
  // The journal's name, for messages.
  virtual std::string Where() const = 0;
};

struct JournalHeader {
  platform::DiskIdentity disk;
  std::uint32_t blockBytes = 0;
  std::uint64_t key = 0;
  bool operator==(const JournalHeader&) const = default;
};

struct SavedBlocks {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

struct ParsedJournal {
  std::optional<JournalHeader> header;  // nothing: not a journal of ours
  std::vector<SavedBlocks> originals;   // in the order they were saved
  bool cutShort = false;                // a record at the end was incomplete
};

std::string EncodeHeader(const JournalHeader& header);
std::string EncodeOriginal(std::uint64_t offset, std::span<const std::uint8_t> bytes);
ParsedJournal ParseJournal(std::string_view text);

// Whether a journal was written for this disk: the same model, serial and
// size (the path can change between plug-ins).
bool SameDisk(const platform::DiskIdentity& a, const platform::DiskIdentity& b);

}  // namespace zentrova::capacity
