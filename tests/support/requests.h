/*
 * Builds pass-through request blocks as zero-filled byte vectors laid out by the
 * platform::scsi_block and platform::ata_block offsets. Each constructor parses a hex string,
 * writes the header fields little-endian and copies the parsed bytes into the command area. The
 * accessors read back the fields the request handler changes. Bytes parses hex the same way for
 * expected buffers.
 */
#pragma once
// Pass-through request blocks as the core fills them, for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/request_blocks.h"
#include "platform/sim/hex.h"

namespace zentrova::testing {

struct ScsiRequest {
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(platform::scsi_block::kSize, 0);

  // `cdb` as hex pairs; its byte count is the CdbLength.
  ScsiRequest(const std::string& cdb, std::uint8_t dataIn, std::uint32_t transfer,
              std::uint32_t timeout = 10) {
    namespace b = platform::scsi_block;
    // The hex must be well formed, because the parse result is dereferenced directly.
    const auto bytes = *platform::sim::ParseHexBytes(cdb);
    // The length field holds only the header length, while the vector spans kSize bytes, including
    // the sense area.
    platform::WriteLe16(block, b::kLength, b::kHeaderLength);
    block[b::kTargetId] = 1;
    // The CDB length comes from the parsed count, so "12 00 00 00 24 00" gives 6.
    block[b::kCdbLength] = static_cast<std::uint8_t>(bytes.size());
    block[b::kSenseInfoLength] = 24;
    block[b::kDataIn] = dataIn;
    platform::WriteLe32(block, b::kDataTransferLength, transfer);
    platform::WriteLe32(block, b::kTimeOutValue, timeout);
    // The sense offset points inside this same block, at kSenseArea.
    platform::WriteLe32(block, b::kSenseInfoOffset, b::kSenseArea);
    for (std::size_t i = 0; i < bytes.size(); ++i) block[b::kCdb + i] = bytes[i];
  }
  // Reads the transfer length back after the handler has run, which may have rewritten it.
  std::uint32_t Transferred() const {
    return platform::ReadLe32(block, platform::scsi_block::kDataTransferLength);
  }
  std::uint8_t Status() const { return block[platform::scsi_block::kScsiStatus]; }
};

struct AtaRequest {
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(platform::ata_block::kSize, 0);

  AtaRequest(const std::string& taskFile, std::uint16_t flags, std::uint32_t transfer = 512,
             std::uint32_t timeout = 3) {
    namespace b = platform::ata_block;
    const auto bytes = *platform::sim::ParseHexBytes(taskFile);
    // Unlike the SCSI block, the ATA length field is the whole block size.
    platform::WriteLe16(block, b::kLength, b::kSize);
    platform::WriteLe16(block, b::kAtaFlags, flags);
    platform::WriteLe32(block, b::kDataTransferLength, transfer);
    platform::WriteLe32(block, b::kTimeOutValue, timeout);
    for (std::size_t i = 0; i < bytes.size(); ++i) block[b::kCurrentTaskFile + i] = bytes[i];
  }
  // The status is read from the slot that held the command byte before the call.
  std::uint8_t Status() const { return block[platform::ata_block::kCommandByte]; }
};

inline std::vector<std::uint8_t> Bytes(const std::string& hex) {
  return *platform::sim::ParseHexBytes(hex);
}

}  // namespace zentrova::testing
