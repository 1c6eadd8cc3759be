// The request-block codec: decoding, encoding and the outcome write-back
// of the SCSI and ATA blocks, on blocks made of the input.

#include "platform/request_codec.h"

#include <algorithm>
#include <array>
#include <vector>

#include "byte_stream.h"
#include "expect.h"
#include "targets.h"

namespace zentrova::fuzz {

namespace {

namespace sb = platform::scsi_block;
namespace ab = platform::ata_block;

// A field of a block: where it starts and how many bytes it has.
struct Field {
  // Offset of the field's first byte within the block, taken from the layout constants.
  std::size_t at;
  // Byte count. For the CDB and the task files this is the whole capacity, so unused trailing
  // bytes must round-trip as well.
  std::size_t size;
};

// The bytes the decoder reads, which the encoder must give back as read.
constexpr std::array kScsiFields{
    Field{sb::kTargetId, 1},           Field{sb::kCdbLength, 1},
    Field{sb::kSenseInfoLength, 1},    Field{sb::kDataIn, 1},
    Field{sb::kDataTransferLength, 4}, Field{sb::kTimeOutValue, 4},
    Field{sb::kCdb, sb::kCdbCapacity},
};
// The same rule for the ATA block: the flags, both lengths and both task files must come out of an
// encode as they went in.
constexpr std::array kAtaFields{
    Field{ab::kAtaFlags, 2},
    Field{ab::kDataTransferLength, 4},
    Field{ab::kTimeOutValue, 4},
    Field{ab::kPreviousTaskFile, ab::kTaskFileBytes},
    Field{ab::kCurrentTaskFile, ab::kTaskFileBytes},
};

// True when a and b hold the same bytes in every listed field; bytes outside the fields may
// differ. Both vectors must reach the end of the last field, which holds here because each is the
// block's full size.
template <std::size_t N>
bool SameFields(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                const std::array<Field, N>& fields) {
  return std::all_of(fields.begin(), fields.end(), [&](const Field& f) {
    return std::equal(a.begin() + f.at, a.begin() + f.at + f.size, b.begin() + f.at);
  });
}

// A block of exactly size bytes, each drawn from the stream in turn.
std::vector<std::uint8_t> BlockOf(ByteStream& in, std::size_t size) {
  std::vector<std::uint8_t> block(size);
  for (auto& byte : block) byte = in.Byte();
  return block;
}

void CheckScsi(ByteStream& in) {
  // A short block is refused, never read past its end.
  std::vector<std::uint8_t> shortBlock = BlockOf(in, in.Byte() % sb::kSize);
  Expect(!platform::DecodeScsiBlock(shortBlock), "a short SCSI block decodes");

  const std::vector<std::uint8_t> block = BlockOf(in, sb::kSize);
  const auto fields = platform::DecodeScsiBlock(block);
  Expect(fields.has_value(), "a whole SCSI block does not decode");
  // The target starts zero-filled, so SameFields proves that encoding writes each field rather
  // than that it merely leaves the bytes alone.
  std::vector<std::uint8_t> encoded(sb::kSize);
  platform::EncodeScsiBlock(*fields, encoded);
  Expect(SameFields(block, encoded, kScsiFields), "SCSI encoding changes a field");
  // Comparing the optionals also requires the encoded block to decode.
  Expect(platform::DecodeScsiBlock(encoded) == fields, "SCSI decode-encode-decode differs");

  // Buffer sizes stay below 0x20000, so requests both fit and overflow their buffer.
  const std::size_t bufferSize = in.Dword() % 0x20000;
  const auto request = platform::DecodeScsiRequest(block, bufferSize);
  // A request must decode exactly when IsSendable accepts the decoded fields for this buffer size.
  Expect(request.has_value() == platform::IsSendable(*fields, bufferSize),
         "a SCSI request decodes but cannot be sent");
  if (request) {
    Expect(request->transferLength <= bufferSize, "a SCSI transfer exceeds its buffer");
    Expect(request->direction().has_value(), "a SCSI request has no direction");
    Expect(request->cdb().size() == request->cdbLength, "the CDB is not CdbLength long");
  }

  // The outcome stays inside the block, whatever its sense offset says.
  std::vector<std::uint8_t> completed = block;
  const auto sense = in.Bytes(64);
  // transferred comes from a Dword and the status from a byte; sense is attached only on the next
  // line.
  platform::ScsiOutcome outcome{in.Dword(), in.Byte(), std::nullopt};
  // Half of the time the 64 sense bytes are attached; the span refers to the local vector, which
  // lives until the function returns.
  if (in.Bool()) outcome.sense = std::span<const std::uint8_t>(sense);
  platform::WriteScsiOutcome(completed, outcome);
  const platform::ScsiOutcome read = platform::ReadScsiOutcome(completed);
  // Only the transferred count and the status are compared; the sense is not read back.
  Expect(read.transferred == outcome.transferred && read.scsiStatus == outcome.scsiStatus,
         "the SCSI outcome does not read back");
}

void CheckAta(ByteStream& in) {
  // As for SCSI, any block shorter than the full size must be refused.
  std::vector<std::uint8_t> shortBlock = BlockOf(in, in.Byte() % ab::kSize);
  Expect(!platform::DecodeAtaBlock(shortBlock), "a short ATA block decodes");

  const std::vector<std::uint8_t> block = BlockOf(in, ab::kSize);
  const auto fields = platform::DecodeAtaBlock(block);
  Expect(fields.has_value(), "a whole ATA block does not decode");
  std::vector<std::uint8_t> encoded(ab::kSize);
  platform::EncodeAtaBlock(*fields, encoded);
  Expect(SameFields(block, encoded, kAtaFields), "ATA encoding changes a field");
  Expect(platform::DecodeAtaBlock(encoded) == fields, "ATA decode-encode-decode differs");

  const std::size_t bufferSize = in.Dword() % 0x20000;
  const auto request = platform::DecodeAtaRequest(block, bufferSize);
  Expect(request.has_value() == platform::IsSendable(*fields, bufferSize),
         "an ATA request decodes but cannot be sent");
  if (request) Expect(request->transferLength <= bufferSize, "an ATA transfer exceeds its buffer");

  // Writing the outcome must place the registers where decoding returns them as the current task
  // file.
  std::vector<std::uint8_t> completed = block;
  platform::TaskFile registers{};
  for (auto& byte : registers) byte = in.Byte();
  platform::WriteAtaOutcome(completed, registers);
  Expect(platform::DecodeAtaBlock(completed)->current == registers,
         "the ATA registers do not read back");
}

}  // namespace

// Both checks read one stream in order, so SCSI uses the first bytes and ATA whatever remains.
int FuzzRequestCodec(const std::uint8_t* data, std::size_t size) {
  ByteStream in(data, size);
  CheckScsi(in);
  CheckAta(in);
  return 0;
}

}  // namespace zentrova::fuzz
