#pragma once
// What the blocks read back say of a disk: each checked block is this
// run's block of its place (good), this run's block of another place (the
// device put a write where it did not belong), something else (the write
// was lost), or a read the device refused. The verdict follows from where
// the bad blocks lie and what they hold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::capacity {

enum class Verdict {
  kGenuine,     // every block holds what was written there
  kWrapAround,  // addresses wrap at one size: writes past it land on earlier blocks
  kLimbo,       // from one place on, writes are lost
  kChain,       // writes land on other blocks, but no single wrap explains where
  kDamaged,     // blocks inside the usable part lose what was written
};

// The name in reports and JSON: "genuine", "wrap-around", "limbo",
// "chain", "damaged".
const char* VerdictName(Verdict verdict);

struct CheckedBlock {
  enum class Kind { kGood, kMisplaced, kLost, kUnreadable };
  std::uint64_t offset = 0;
  Kind kind = Kind::kGood;
  std::uint64_t from = 0;          // kMisplaced: where the block found there was written
  std::vector<std::uint8_t> head;  // kLost: the first bytes read there
  std::string error;               // kUnreadable: what the device said
};

struct Classification {
  Verdict verdict = Verdict::kGenuine;
  std::uint64_t usableBytes = 0;
  std::optional<std::uint64_t> wrapBytes;  // kWrapAround
  std::optional<CheckedBlock> firstFailure;
};

// `blocks`: every logical block checked, any order. `claimedBytes`: the
// disk's size. For limbo, usableBytes is the first lost block found; a
// finer search may move it down.
Classification Classify(std::vector<CheckedBlock> blocks, std::uint64_t claimedBytes,
                        std::uint32_t blockBytes);

}  // namespace zentrova::capacity
