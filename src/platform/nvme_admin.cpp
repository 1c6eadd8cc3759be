/*
 * Packs an NVMe admin command into a 64-byte submission queue entry and a completion into a
 * 16-byte completion entry, and reads a completion entry back, all little endian through the byte
 * order helpers.
 */
#include "platform/nvme_admin.h"

#include "platform/byte_order.h"

namespace zentrova::platform {

std::array<std::uint8_t, kSubmissionEntryBytes> SubmissionEntry(const NvmeAdminCommand& command,
                                                                std::uint32_t nsid) {
  // Starts all zero, so the data pointers and every field not written below stay zero.
  std::array<std::uint8_t, kSubmissionEntryBytes> entry{};
  entry[sqe::kOpcode] = command.opcode;
  WriteLe32(entry, sqe::kNsid, nsid);
  for (std::size_t i = 0; i < command.cdw.size(); ++i) {
    // cdw[i] lands at byte 40 + 4i, so CDW10 is at 40 and CDW15 at 60, ending exactly at byte 64.
    WriteLe32(entry, sqe::kCdw10 + 4 * i, command.cdw[i]);
  }
  return entry;
}

std::array<std::uint8_t, kCompletionEntryBytes> CompletionEntry(const NvmeCompletion& completion) {
  std::array<std::uint8_t, kCompletionEntryBytes> entry{};
  WriteLe32(entry, cqe::kResult, completion.result);
  // Status goes to bits 31:17 and the phase tag to bit 16, with the command identifier left 0;
  // status 0x0002 gives 0x00040000 | 0x00010000 = 0x00050000.
  WriteLe32(entry, cqe::kStatusDword,
            (std::uint32_t{completion.status} << cqe::kStatusShift) | cqe::kPhaseTag);
  return entry;
}

NvmeCompletion ReadCompletionEntry(std::span<const std::uint8_t> entry) {
  // Shifting right by 17 drops the phase tag and command identifier, and `fallback` stays empty.
  return NvmeCompletion{.result = ReadLe32(entry, cqe::kResult),
                        .status = static_cast<std::uint16_t>(ReadLe32(entry, cqe::kStatusDword) >>
                                                             cqe::kStatusShift)};
}

}  // namespace zentrova::platform
