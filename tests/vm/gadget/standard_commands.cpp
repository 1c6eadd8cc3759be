/*
 * Answers the commands a kernel sends to attach a disk from an 8192-block image that is built on
 * demand rather than stored: every block is zeros except block 0, which holds the partition table.
 * Writes are accepted and dropped, and the transfer length is ignored. A refused command leaves
 * its sense in the members until REQUEST SENSE takes it and clears it.
 */
#include "standard_commands.h"

#include <algorithm>

namespace zentrova::vm {

namespace {

// The disk: 4 MiB of 512-byte blocks; sector 0 holds a partition table
// with one FAT32 (LBA) partition from block 2048 to the end.
constexpr std::uint32_t kBlockBytes = 512;
constexpr std::uint32_t kBlocks = 8192;
constexpr std::uint32_t kPartitionStart = 2048;
constexpr std::size_t kPartitionEntry = 446;
constexpr std::uint8_t kTypeFat32Lba = 0x0C;
constexpr std::size_t kBootSignature = 510;
// READ(10) never asks for more than this many blocks of the image at once.
constexpr std::uint32_t kMaxReadBlocks = 256;

namespace opcode {
constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kRequestSense = 0x03;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kModeSense6 = 0x1A;
constexpr std::uint8_t kStartStop = 0x1B;
constexpr std::uint8_t kPreventAllow = 0x1E;
constexpr std::uint8_t kReadCapacity10 = 0x25;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kSynchronizeCache = 0x35;
constexpr std::uint8_t kModeSense10 = 0x5A;
}  // namespace opcode

constexpr std::uint8_t kEvpdBit = 0x01;
constexpr std::size_t kInquiryBytes = 36;
constexpr std::size_t kSenseBytes = 18;

void PutBe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 24);
  out[at + 1] = static_cast<std::uint8_t>(v >> 16);
  out[at + 2] = static_cast<std::uint8_t>(v >> 8);
  out[at + 3] = static_cast<std::uint8_t>(v);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Block 0 carries one entry: type at +4, then start LBA at +8 and length at +12, both
// little-endian. So 2048 is 00 08 00 00 and 8192 - 2048 = 6144 is 00 18 00 00, and 0x55 0xAA
// closes the sector.
std::vector<std::uint8_t> Sector(std::uint32_t lba) {
  std::vector<std::uint8_t> s(kBlockBytes, 0);
  if (lba != 0) return s;
  // Partition entry: status, CHS start, type, CHS end, LBA start, sectors.
  s[kPartitionEntry + 4] = kTypeFat32Lba;
  for (int i = 0; i < 4; ++i) {
    s[kPartitionEntry + 8 + i] = static_cast<std::uint8_t>(kPartitionStart >> (8 * i));
    s[kPartitionEntry + 12 + i] = static_cast<std::uint8_t>((kBlocks - kPartitionStart) >> (8 * i));
  }
  s[kBootSignature] = 0x55;
  s[kBootSignature + 1] = 0xAA;
  return s;
}

// Pads with spaces up to the width and cuts longer text at it.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, std::size_t width,
             const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) {
    out[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  }
}

}  // namespace

// Clearing sense_ makes TakeSense build fixed sense from the key and ASC.
void StandardCommands::Refused(std::uint8_t key, std::uint8_t asc) {
  senseKey_ = key;
  asc_ = asc;
  sense_.clear();
}

// Zeroing the key and ASC keeps the two forms from mixing; the given bytes are handed out as they
// are.
void StandardCommands::Refused(std::vector<std::uint8_t> sense) {
  senseKey_ = asc_ = 0;
  sense_ = std::move(sense);
}

std::vector<std::uint8_t> StandardCommands::TakeSense() {
  std::vector<std::uint8_t> sense = sense_.empty()
                                        ? platform::sense::FixedSense(senseKey_, asc_, kSenseBytes)
                                        : std::move(sense_);
  // Reset after each read, so a second REQUEST SENSE gets fixed sense with key 0 and ASC 0.
  senseKey_ = asc_ = 0;
  sense_.clear();
  return sense;
}

std::vector<std::uint8_t> StandardCommands::Inquiry() const {
  std::vector<std::uint8_t> d(kInquiryBytes, 0);
  d[1] = 0x80;  // removable medium
  d[2] = 0x02;  // version
  d[3] = 0x02;  // response data format
  // Additional length: 36 - 5 = 31 bytes follow byte 4.
  d[4] = kInquiryBytes - 5;
  PutText(d, 8, 8, texts_.vendor);
  PutText(d, 16, 16, texts_.product);
  PutText(d, 32, 4, texts_.revision);
  return d;
}

std::vector<std::uint8_t> StandardCommands::Read(std::span<const std::uint8_t> cdb) const {
  const std::uint32_t lba = Be32(cdb, 2);
  // The count comes from bytes 7 and 8 and is capped at 256 blocks. Blocks at or past 8192 are
  // left out, so LBA 8190 with count 4 returns 2 blocks, 1024 bytes.
  const std::uint32_t count = std::min<std::uint32_t>((cdb[7] << 8) | cdb[8], kMaxReadBlocks);
  std::vector<std::uint8_t> data;
  for (std::uint32_t i = 0; i < count && lba + i < kBlocks; ++i) {
    const auto s = Sector(lba + i);
    data.insert(data.end(), s.begin(), s.end());
  }
  return data;
}

bool StandardCommands::Knows(std::span<const std::uint8_t> cdb) {
  if (cdb.empty()) return false;
  switch (cdb[0]) {
    case opcode::kTestUnitReady:
    case opcode::kStartStop:
    case opcode::kPreventAllow:
    case opcode::kSynchronizeCache:
    case opcode::kWrite10:
    case opcode::kRequestSense:
    case opcode::kModeSense6:
    case opcode::kModeSense10:
    case opcode::kReadCapacity10:
      return true;
    case opcode::kInquiry:
      // The length checks make sure the bytes Answer reads later exist: byte 1 for INQUIRY and
      // bytes 2 to 8 for READ(10). The other commands read only the opcode.
      return cdb.size() >= 6;
    case opcode::kRead10:
      return cdb.size() >= 10;
    default:
      return false;
  }
}

std::optional<ScsiAnswer> StandardCommands::Answer(std::span<const std::uint8_t> cdb,
                                                   std::uint32_t transfer) {
  (void)transfer;
  if (!Knows(cdb)) return std::nullopt;
  ScsiAnswer a;
  switch (cdb[0]) {
    case opcode::kTestUnitReady:
    case opcode::kStartStop:
    case opcode::kPreventAllow:
    case opcode::kSynchronizeCache:
    // WRITE(10) data is never stored, so a later READ still returns the image.
    case opcode::kWrite10:
      return a;
    case opcode::kRequestSense:
      a.data = TakeSense();
      return a;
    case opcode::kInquiry:
      // EVPD pages are not offered, so the command is refused as INVALID FIELD IN CDB and the
      // sense is left for REQUEST SENSE.
      if (cdb[1] & kEvpdBit) {
        Refused(kSenseIllegalRequest, kAscInvalidField);
        a.good = false;
        return a;
      }
      a.data = Inquiry();
      return a;
    case opcode::kModeSense6:
      // A bare header: the mode data length of 3 covers the 3 bytes after it, with no pages.
      a.data = {0x03, 0x00, 0x00, 0x00};
      return a;
    case opcode::kModeSense10:
      // The 2-byte length of 6 covers the 6 header bytes after it.
      a.data = {0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
      return a;
    case opcode::kReadCapacity10:
      a.data.assign(8, 0);
      PutBe32(a.data, 0, kBlocks - 1);
      PutBe32(a.data, 4, kBlockBytes);
      return a;
    case opcode::kRead10:
      a.data = Read(cdb);
      return a;
    default:
      return std::nullopt;
  }
}

}  // namespace zentrova::vm
