#pragma once
// An NVMe admin command as it crosses the boundary: the command's own
// fields in, the completion out. The data buffer travels beside it (its
// size is the transfer length, data-in only). A backend turns it into
// whatever its system takes: the Linux admin pass-through ioctl on the
// controller's character device, the Windows protocol-specific storage
// query, or a USB bridge's vendor command.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zentrova::platform {

// Admin opcodes the system sends.
inline constexpr std::uint8_t kNvmeOpGetLogPage = 0x02;
inline constexpr std::uint8_t kNvmeOpIdentify = 0x06;

// Identify CNS values (CDW10 bits 7:0).
inline constexpr std::uint32_t kCnsNamespace = 0x00;
inline constexpr std::uint32_t kCnsController = 0x01;

// Log page identifiers (CDW10 bits 7:0).
inline constexpr std::uint32_t kLogErrorInformation = 0x01;
inline constexpr std::uint32_t kLogHealth = 0x02;
inline constexpr std::uint32_t kLogSelfTest = 0x06;

// The broadcast namespace (every namespace at once).
inline constexpr std::uint32_t kNsidAll = 0xFFFFFFFFu;

struct NvmeAdminCommand {
  std::uint8_t opcode = 0;
  std::uint32_t nsid = 0;
  // True: the backend puts in the namespace the handle stands for (the core
  // does not know namespace numbers; a namespace-scoped command on a drive
  // handle means the drive's own namespace), and `nsid` is ignored.
  bool handleNamespace = false;
  std::array<std::uint32_t, 6> cdw{};  // CDW10 .. CDW15
  std::uint32_t timeoutMs = 0;         // 0: the backend's default
};

// The way a command took when the system has more than one and the first
// refused it: on Windows a log page asked through the adapter's property
// after the device's property was refused.
enum class NvmeRoute : std::uint8_t { kAdapterProperty };

// The completion queue entry's fields a caller reads.
struct NvmeCompletion {
  std::uint32_t result = 0;  // command specific (DW0)
  // Status field (status code type in bits 10:8, status code in 7:0);
  // 0 is success.
  std::uint16_t status = 0;
  // Set by a backend whose usual way was refused (see NvmeRoute).
  std::optional<NvmeRoute> fallback;
};

// Status values (status code type in bits 10:8, status code in 7:0).
inline constexpr std::uint16_t kNvmeStatusInvalidOpcode = 0x0001;
inline constexpr std::uint16_t kNvmeStatusInvalidField = 0x0002;
inline constexpr std::uint16_t kNvmeStatusInternalError = 0x0006;
inline constexpr std::uint16_t kNvmeStatusInvalidNamespace = 0x000B;  // or format
inline constexpr std::uint16_t kNvmeStatusInvalidLogPage = 0x0109;    // command specific

// The data transfer an opcode implies (its bits 1:0).
enum class NvmeDataTransfer : std::uint8_t { kNone = 0, kToDrive = 1, kFromDrive = 2, kBoth = 3 };
constexpr NvmeDataTransfer DataTransferOf(std::uint8_t opcode) {
  return static_cast<NvmeDataTransfer>(opcode & 0x03);
}

// The whole command as a 64-byte submission queue entry (little endian),
// which is how bridges and emulators see it. Data pointers are zero.
inline constexpr std::size_t kSubmissionEntryBytes = 64;
namespace sqe {
inline constexpr std::size_t kOpcode = 0;
inline constexpr std::size_t kNsid = 4;
inline constexpr std::size_t kCdw10 = 40;
}  // namespace sqe

// The submission queue entry of a command (`nsid` as it will be sent).
std::array<std::uint8_t, kSubmissionEntryBytes> SubmissionEntry(const NvmeAdminCommand& command,
                                                                std::uint32_t nsid);

// CDW10 of Get Log Page: the log identifier and the number of dwords
// (zero based) of `bytes` bytes.
constexpr std::uint32_t LogPageCdw10(std::uint32_t logId, std::uint32_t bytes) {
  return logId | (((bytes / 4) - 1) << 16);
}

// The bytes a Get Log Page asks for: its number of dwords, zero based, in
// CDW10 bits 27:16 (lower part) and CDW11 bits 15:0 (upper part).
constexpr std::uint64_t LogPageBytes(std::uint32_t cdw10, std::uint32_t cdw11) {
  const std::uint64_t dwords = ((cdw10 >> 16) & 0x0FFF) | (std::uint64_t{cdw11 & 0xFFFF} << 12);
  return (dwords + 1) * 4;
}

// The completion queue entry (16 bytes, little endian), as a bridge hands
// it back: the command-specific result in DW0; DW3 holds the command
// identifier (bits 15:0), the phase tag (bit 16) and the status field
// (bits 31:17).
inline constexpr std::size_t kCompletionEntryBytes = 16;
namespace cqe {
inline constexpr std::size_t kResult = 0;
inline constexpr std::size_t kStatusDword = 12;
inline constexpr unsigned kStatusShift = 17;
inline constexpr std::uint32_t kPhaseTag = 1u << 16;
}  // namespace cqe

// The entry of a completion, phase tag set, command identifier 0.
std::array<std::uint8_t, kCompletionEntryBytes> CompletionEntry(const NvmeCompletion& completion);
// The result and status of an entry (at least kCompletionEntryBytes).
NvmeCompletion ReadCompletionEntry(std::span<const std::uint8_t> entry);

}  // namespace zentrova::platform
