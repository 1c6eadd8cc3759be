#include "platform/nvme_admin.h"

#include "platform/byte_order.h"

namespace zentrova::platform {

std::array<std::uint8_t, kSubmissionEntryBytes> SubmissionEntry(const NvmeAdminCommand& command,
                                                                std::uint32_t nsid) {
  std::array<std::uint8_t, kSubmissionEntryBytes> entry{};
  entry[sqe::kOpcode] = command.opcode;
  WriteLe32(entry, sqe::kNsid, nsid);
  for (std::size_t i = 0; i < command.cdw.size(); ++i) {
    WriteLe32(entry, sqe::kCdw10 + 4 * i, command.cdw[i]);
  }
  return entry;
}

}  // namespace zentrova::platform
