#pragma once
// The core's pass-through blocks (the 32-bit layouts of request_blocks.h)
// as the native 64-bit SCSI_PASS_THROUGH_DIRECT and ATA_PASS_THROUGH_DIRECT
// structures (native_layouts.h), and back. The request fields go through
// the shared codec (request_codec.h); the data buffer travels as its
// address, as Windows takes it.
//
// The backend builds the native request from the core's block and writes
// what Windows returned into the core's block; the emulated Windows reads
// the native request and writes its outcome into it.

#include <array>
#include <cstdint>
#include <span>

#include "platform/request_codec.h"
#include "platform/windows/native_layouts.h"

namespace zentrova::platform::windows {

using NativeScsiRequest = std::array<std::uint8_t, native_scsi::kSize>;
using NativeAtaRequest = std::array<std::uint8_t, native_ata::kSize>;

// The native request of the core's SCSI block (`block`, whose fields are
// `request`): the sense area of the block goes along, so that a request
// that returns no sense leaves it as it was.
NativeScsiRequest ToNativeScsi(const ScsiRequestFields& request,
                               std::span<const std::uint8_t> block, std::uint64_t bufferAddress);
NativeAtaRequest ToNativeAta(const AtaRequestFields& request, std::uint64_t bufferAddress);

// The request fields of a native request (at least its size), and the
// address of its data buffer.
ScsiRequestFields ScsiFieldsOfNative(std::span<const std::uint8_t> native);
AtaRequestFields AtaFieldsOfNative(std::span<const std::uint8_t> native);
std::uint64_t ScsiBufferAddress(std::span<const std::uint8_t> native);
std::uint64_t AtaBufferAddress(std::span<const std::uint8_t> native);

// What a completed native request returns into the core's block: SCSI
// status, transferred length and sense; the ATA registers.
void ReturnScsiOutcome(std::span<const std::uint8_t> native, std::span<std::uint8_t> block);
void ReturnAtaOutcome(std::span<const std::uint8_t> native, std::span<std::uint8_t> block);

// The emulated side: a 32-bit block of a native request (sense area
// included), and the outcome a device left in such a block written into
// the native request.
void BlockOfNativeScsi(std::span<const std::uint8_t> native, std::span<std::uint8_t> block);
void BlockOfNativeAta(std::span<const std::uint8_t> native, std::span<std::uint8_t> block);
void WriteNativeScsiOutcome(std::span<const std::uint8_t> block, std::span<std::uint8_t> native);
void WriteNativeAtaOutcome(std::span<const std::uint8_t> block, std::span<std::uint8_t> native);

}  // namespace zentrova::platform::windows
