/*
 * Converts between the core's 32-bit pass-through blocks and byte images of the native 64-bit SCSI
 * and ATA pass-through structures, in both directions. Scalar fields are written and read
 * little-endian at the offsets in native_layouts.h. Request fields cross through the shared
 * codec's field structs, and the data buffer crosses as a 64-bit address. The backend calls
 * ToNative*, *BufferAddress and Return*Outcome around a real call, while the emulated side calls
 * *FieldsOfNative, BlockOfNative* and WriteNative*Outcome. Sense bytes live inside the native SCSI
 * structure, so they move whole between that embedded buffer and the block's sense area.
 */
#include "platform/windows/native_requests.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace zentrova::platform::windows {

namespace sb = scsi_block;
namespace ab = ata_block;
namespace ns = native_scsi;
namespace na = native_ata;

namespace {

// Stores the low byte first: v = 0x0102 gives bytes 02 01 followed by six zeros. There is no
// bounds check, so the span must hold at + 8 bytes.
void WriteLe64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Walks from the highest byte down and shifts each one in, so bytes 02 01 00 00 00 00 00 00 read
// back as 0x0102.
std::uint64_t ReadLe64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

// Copies n bytes between spans that may differ in constness. Both ranges must lie inside their
// spans, because std::copy_n does not check.
template <typename From, typename To>
void CopyBytes(From from, std::size_t fromAt, To to, std::size_t toAt, std::size_t n) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(fromAt), n,
              to.begin() + static_cast<std::ptrdiff_t>(toAt));
}

// The registers are taken as raw bytes: the TaskFile array's full size, starting at `at`.
TaskFile ReadTaskFile(std::span<const std::uint8_t> b, std::size_t at) {
  TaskFile registers{};
  CopyBytes(b, at, std::span<std::uint8_t>(registers), 0, registers.size());
  return registers;
}

}  // namespace

// The sense offset points at the sense buffer embedded in this same structure, so the driver
// writes sense there. A requested sense length above that buffer is clamped to the buffer's size.
// The whole CDB capacity is copied whatever cdbLength says, and cdbLength tells how much of it
// counts.
NativeScsiRequest ToNativeScsi(const ScsiRequestFields& request,
                               std::span<const std::uint8_t> block, std::uint64_t bufferAddress) {
  NativeScsiRequest native{};
  std::span<std::uint8_t> n(native);
  WriteLe16(n, ns::kLength, ns::kStructSize);
  n[ns::kTargetId] = request.targetId;
  n[ns::kCdbLength] = request.cdbLength;
  n[ns::kSenseInfoLength] = static_cast<std::uint8_t>(
      std::min<std::size_t>(request.senseInfoLength, ns::kSenseBufferSize));
  n[ns::kDataIn] = request.dataIn;
  WriteLe32(n, ns::kDataTransferLength, request.transferLength);
  WriteLe32(n, ns::kTimeOutValue, request.timeoutSeconds);
  WriteLe64(n, ns::kDataBuffer, bufferAddress);
  WriteLe32(n, ns::kSenseInfoOffset, ns::kSenseBuffer);
  CopyBytes(std::span<const std::uint8_t>(request.cdbBytes), 0, n, ns::kCdb, ns::kCdbCapacity);
  CopyBytes(block, sb::kSenseArea, n, ns::kSenseBuffer, sb::kSenseAreaSize);
  return native;
}

NativeAtaRequest ToNativeAta(const AtaRequestFields& request, std::uint64_t bufferAddress) {
  NativeAtaRequest native{};
  std::span<std::uint8_t> n(native);
  WriteLe16(n, na::kLength, na::kSize);
  WriteLe16(n, na::kAtaFlags, request.flags);
  WriteLe32(n, na::kDataTransferLength, request.transferLength);
  WriteLe32(n, na::kTimeOutValue, request.timeoutSeconds);
  WriteLe64(n, na::kDataBuffer, bufferAddress);
  CopyBytes(std::span<const std::uint8_t>(request.previous), 0, n, na::kPreviousTaskFile,
            request.previous.size());
  CopyBytes(std::span<const std::uint8_t>(request.current), 0, n, na::kCurrentTaskFile,
            request.current.size());
  return native;
}

// Reads back what ToNativeScsi wrote, apart from the data address and the sense offset, which the
// fields do not carry.
ScsiRequestFields ScsiFieldsOfNative(std::span<const std::uint8_t> n) {
  ScsiRequestFields r;
  r.targetId = n[ns::kTargetId];
  r.senseInfoLength = n[ns::kSenseInfoLength];
  r.cdbLength = n[ns::kCdbLength];
  r.dataIn = n[ns::kDataIn];
  r.transferLength = ReadLe32(n, ns::kDataTransferLength);
  r.timeoutSeconds = ReadLe32(n, ns::kTimeOutValue);
  CopyBytes(n, ns::kCdb, std::span<std::uint8_t>(r.cdbBytes), 0, ns::kCdbCapacity);
  return r;
}

AtaRequestFields AtaFieldsOfNative(std::span<const std::uint8_t> n) {
  AtaRequestFields r;
  r.flags = ReadLe16(n, na::kAtaFlags);
  r.transferLength = ReadLe32(n, na::kDataTransferLength);
  r.timeoutSeconds = ReadLe32(n, na::kTimeOutValue);
  r.previous = ReadTaskFile(n, na::kPreviousTaskFile);
  r.current = ReadTaskFile(n, na::kCurrentTaskFile);
  return r;
}

std::uint64_t ScsiBufferAddress(std::span<const std::uint8_t> native) {
  return ReadLe64(native, ns::kDataBuffer);
}

std::uint64_t AtaBufferAddress(std::span<const std::uint8_t> native) {
  return ReadLe64(native, na::kDataBuffer);
}

// The sense length is clamped again, so a driver reporting more than the buffer holds still yields
// a subspan inside the structure.
void ReturnScsiOutcome(std::span<const std::uint8_t> n, std::span<std::uint8_t> block) {
  const std::size_t senseBytes =
      std::min<std::size_t>(n[ns::kSenseInfoLength], ns::kSenseBufferSize);
  WriteScsiOutcome(block, {.transferred = ReadLe32(n, ns::kDataTransferLength),
                           .scsiStatus = n[ns::kScsiStatus],
                           .sense = n.subspan(ns::kSenseBuffer, senseBytes)});
}

void ReturnAtaOutcome(std::span<const std::uint8_t> n, std::span<std::uint8_t> block) {
  WriteAtaOutcome(block, ReadTaskFile(n, na::kCurrentTaskFile));
}

void BlockOfNativeScsi(std::span<const std::uint8_t> native, std::span<std::uint8_t> block) {
  EncodeScsiBlock(ScsiFieldsOfNative(native), block);
  CopyBytes(native, ns::kSenseBuffer, block, sb::kSenseArea, sb::kSenseAreaSize);
}

void BlockOfNativeAta(std::span<const std::uint8_t> native, std::span<std::uint8_t> block) {
  EncodeAtaBlock(AtaFieldsOfNative(native), block);
}

// Only the outcome fields are written; the request fields already in `n` stay as they were.
void WriteNativeScsiOutcome(std::span<const std::uint8_t> block, std::span<std::uint8_t> n) {
  n[ns::kScsiStatus] = block[sb::kScsiStatus];
  WriteLe32(n, ns::kDataTransferLength, ReadLe32(block, sb::kDataTransferLength));
  n[ns::kSenseInfoLength] = static_cast<std::uint8_t>(
      std::min<std::size_t>(block[sb::kSenseInfoLength], ns::kSenseBufferSize));
  CopyBytes(block, sb::kSenseArea, n, ns::kSenseBuffer, sb::kSenseAreaSize);
}

// Only the current task file crosses over; the previous registers in `n` are left untouched.
void WriteNativeAtaOutcome(std::span<const std::uint8_t> block, std::span<std::uint8_t> n) {
  CopyBytes(block, ab::kCurrentTaskFile, n, na::kCurrentTaskFile, ab::kTaskFileBytes);
}

}  // namespace zentrova::platform::windows
