#include "capacity/capacity_verdict.h"

#include <algorithm>
#include <numeric>

namespace zentrova::capacity {

namespace {

using Kind = CheckedBlock::Kind;

bool Failed(const CheckedBlock& b) { return b.kind != Kind::kGood; }

std::uint64_t Distance(const CheckedBlock& b) {
  return b.from > b.offset ? b.from - b.offset : b.offset - b.from;
}

// Misplaced blocks: a wrap at M puts a write at A on A mod M, so every
// distance between where a block was written and where it was found is a
// multiple of M; their greatest common divisor is M once a few of them are
// known. A divisor that is not a whole number of logical blocks fits no
// wrap: the device scatters writes some other way.
Classification Misplaced(const std::vector<CheckedBlock>& blocks, std::uint32_t blockBytes) {
  std::uint64_t wrap = 0;
  std::uint64_t lowestWrongPlace = ~0ull;
  for (const CheckedBlock& b : blocks) {
    if (b.kind != Kind::kMisplaced) continue;
    wrap = std::gcd(wrap, Distance(b));
    lowestWrongPlace = std::min(lowestWrongPlace, std::max(b.offset, b.from));
  }
  Classification c;
  if (wrap != 0 && wrap % blockBytes == 0) {
    c.verdict = Verdict::kWrapAround;
    c.wrapBytes = wrap;
    c.usableBytes = wrap;
  } else {
    c.verdict = Verdict::kChain;
    c.usableBytes = lowestWrongPlace;
  }
  return c;
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kGenuine:
      return "genuine";
    case Verdict::kWrapAround:
      return "wrap-around";
    case Verdict::kLimbo:
      return "limbo";
    case Verdict::kChain:
      return "chain";
    case Verdict::kDamaged:
      return "damaged";
  }
  return "genuine";
}

Classification Classify(std::vector<CheckedBlock> blocks, std::uint64_t claimedBytes,
                        std::uint32_t blockBytes) {
  std::sort(blocks.begin(), blocks.end(),
            [](const CheckedBlock& a, const CheckedBlock& b) { return a.offset < b.offset; });
  Classification c;
  c.usableBytes = claimedBytes;
  const auto first = std::find_if(blocks.begin(), blocks.end(), Failed);
  if (first == blocks.end()) return c;

  const bool anyMisplaced = std::any_of(blocks.begin(), blocks.end(), [](const CheckedBlock& b) {
    return b.kind == Kind::kMisplaced;
  });
  if (anyMisplaced)
    c = Misplaced(blocks, blockBytes);
  else if (std::all_of(first, blocks.end(), Failed)) {
    // Everything from the first lost block on is lost: the flash ends there.
    c.verdict = Verdict::kLimbo;
    c.usableBytes = first->offset;
  } else {
    c.verdict = Verdict::kDamaged;
  }
  // A lost or unreadable block below the usable size is damage, whatever
  // else the disk does.
  for (const CheckedBlock& b : blocks) {
    if (b.offset >= c.usableBytes) break;
    if (b.kind == Kind::kLost || b.kind == Kind::kUnreadable) {
      c.verdict = Verdict::kDamaged;
      c.firstFailure = b;
      return c;
    }
  }
  c.firstFailure = *first;
  return c;
}

}  // namespace zentrova::capacity
