/*
 * NvmeDriveModel answers NVMe admin commands from values read once in its constructor and never
 * changed, so every method is const. Execute takes a submission queue entry, routes by opcode to
 * Identify or LogPage, and returns an Outcome holding either data or a nonzero completion status;
 * Admin folds that into a simulator Answer. The page builders fill zeroed blocks at offsets named
 * in the platform page headers, and the "failing" parameter injects Internal Error into one chosen
 * command.
 */
#include "emulators/nvme_drive_model.h"

#include "platform/byte_order.h"
#include "platform/nvme_admin.h"
#include "platform/nvme_pages.h"

namespace zentrova::emulators {

namespace {

namespace ic = platform::identify_controller;
namespace in = platform::identify_namespace;
namespace hl = platform::health_log;

// The Error Information log returned is kErrorEntries entries of this size, 64 × 64 = 4096 zero
// bytes.
constexpr std::size_t kErrorEntryBytes = 64;
constexpr std::uint8_t kErrorEntries = 64;
constexpr std::uint32_t kOnlyNamespace = 1;

// Fixed-width fields are blank-padded; the Text limits in the constructor keep each text no longer
// than its field, so nothing is cut.
void PutPadded(Bytes& block, std::size_t at, std::string_view text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    block[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

}  // namespace

// Each parameter is read once with its own upper bound, such as 100 for the spare percentages and
// 16 for blockShift.
NvmeDriveModel::NvmeDriveModel(Params& p)
    : model_(p.Text("model", "Zentrova NVMe SSD 512GB", ic::kModelBytes)),
      serial_(p.Text("serial", "ZNV0000000001", ic::kSerialBytes)),
      firmware_(p.Text("firmware", "1.0", ic::kFirmwareBytes)),
      vendorId_(p.Number("vendorId", 0x144D, 0xFFFF)),
      temperatureCelsius_(p.Number("temperatureCelsius", 38, 200)),
      availableSpare_(p.Number("availableSpare", 100, 100)),
      spareThreshold_(p.Number("spareThreshold", 10, 100)),
      percentageUsed_(p.Number("percentageUsed", 1, 255)),
      dataUnitsRead_(p.Number("dataUnitsRead", 0, 0xFFFFFFFF)),
      dataUnitsWritten_(p.Number("dataUnitsWritten", 0, 0xFFFFFFFF)),
      powerCycles_(p.Number("powerCycles", 0, 0xFFFFFFFF)),
      powerOnHours_(p.Number("powerOnHours", 0, 0xFFFFFFFF)),
      unsafeShutdowns_(p.Number("unsafeShutdowns", 0, 0xFFFFFFFF)),
      mediaErrors_(p.Number("mediaErrors", 0, 0xFFFFFFFF)),
      criticalWarning_(p.Number("criticalWarning", 0, 0xFF)),
      namespaceBlocks_(p.Number("namespaceBlocks", 1000215216, 0xFFFFFFFF)),
      blockShift_(p.Number("blockShift", 9, 16)),
      failing_(p.Choice("failing", "nothing", {"nothing", "identify-namespace", "health-log"})) {}

Bytes NvmeDriveModel::IdentifyController() const {
  Bytes data(ic::kBytes, 0);
  platform::WriteLe16(data, ic::kVendorId, static_cast<std::uint16_t>(vendorId_));
  platform::WriteLe16(data, ic::kSubsystemVendorId, static_cast<std::uint16_t>(vendorId_));
  PutPadded(data, ic::kSerial, serial_, ic::kSerialBytes);
  PutPadded(data, ic::kModel, model_, ic::kModelBytes);
  PutPadded(data, ic::kFirmware, firmware_, ic::kFirmwareBytes);
  data[ic::kErrorLogEntries] = kErrorEntries - 1;  // zero based
  platform::WriteLe32(data, ic::kNamespaceCount, kOnlyNamespace);
  return data;
}

Bytes NvmeDriveModel::IdentifyNamespace() const {
  Bytes data(in::kBytes, 0);
  // Size, capacity and utilisation are all namespaceBlocks, so the namespace reports itself as
  // fully allocated and used.
  for (std::size_t at : {in::kSize, in::kCapacity, in::kUtilisation}) {
    platform::WriteLe32(data, at, namespaceBlocks_);
  }
  // The block size is a power of two given as its shift: 9 means 512 bytes, and the limit of 16
  // caps it at 65536.
  platform::WriteLe32(data, in::kLbaFormats, blockShift_ << in::kBlockSizeShift);
  return data;
}

Bytes NvmeDriveModel::HealthLog() const {
  Bytes data(hl::kBytes, 0);
  data[hl::kCriticalWarning] = static_cast<std::uint8_t>(criticalWarning_);
  platform::WriteLe16(data, hl::kTemperature,
                      static_cast<std::uint16_t>(temperatureCelsius_ + hl::kKelvinOffset));
  data[hl::kAvailableSpare] = static_cast<std::uint8_t>(availableSpare_);
  data[hl::kSpareThreshold] = static_cast<std::uint8_t>(spareThreshold_);
  data[hl::kPercentageUsed] = static_cast<std::uint8_t>(percentageUsed_);
  // Only the low 4 bytes of each counter are written; any higher bytes stay zero from the initial
  // fill.
  platform::WriteLe32(data, hl::kDataUnitsRead, dataUnitsRead_);
  platform::WriteLe32(data, hl::kDataUnitsWritten, dataUnitsWritten_);
  platform::WriteLe32(data, hl::kPowerCycles, powerCycles_);
  platform::WriteLe32(data, hl::kPowerOnHours, powerOnHours_);
  platform::WriteLe32(data, hl::kUnsafeShutdowns, unsafeShutdowns_);
  platform::WriteLe32(data, hl::kMediaErrors, mediaErrors_);
  return data;
}

namespace {

// A failed outcome carries no data.
NvmeDriveModel::Outcome Failed(std::uint16_t status) {
  NvmeDriveModel::Outcome outcome;
  outcome.completion.status = status;
  return outcome;
}

// The first `bytes` bytes of a log (the log as it is when more is asked).
NvmeDriveModel::Outcome LogData(Bytes log, std::uint64_t bytes) {
  // A shorter request truncates: 512 bytes of the 4096-byte error log gives its first 512; a
  // longer one gets the whole log, not padded.
  if (bytes < log.size()) log.resize(static_cast<std::size_t>(bytes));
  return NvmeDriveModel::Outcome{.completion = {}, .data = std::move(log)};
}

// Index 0 is CDW10, 1 is CDW11, each a little-endian dword four bytes apart.
std::uint32_t Cdw(std::span<const std::uint8_t> entry, std::size_t index) {
  return platform::ReadLe32(entry, platform::sqe::kCdw10 + 4 * index);
}

}  // namespace

NvmeDriveModel::Outcome NvmeDriveModel::Identify(std::uint32_t nsid, std::uint32_t cdw10) const {
  const std::uint32_t cns = cdw10 & 0xFF;
  if (cns == platform::kCnsController) return {.completion = {}, .data = IdentifyController()};
  if (cns != platform::kCnsNamespace) return Failed(platform::kNvmeStatusInvalidField);
  // Without namespace management the broadcast namespace is no namespace.
  if (nsid != kOnlyNamespace) return Failed(platform::kNvmeStatusInvalidNamespace);
  // The namespace check comes first, so injected failure only hits requests for namespace 1; the
  // controller page is never failed.
  if (failing_ == "identify-namespace") return Failed(platform::kNvmeStatusInternalError);
  return {.completion = {}, .data = IdentifyNamespace()};
}

NvmeDriveModel::Outcome NvmeDriveModel::LogPage(std::span<const std::uint8_t> entry) const {
  const std::uint32_t logId = Cdw(entry, 0) & 0xFF;
  // The requested length comes from the dword count split over CDW10 and CDW11, combined by
  // LogPageBytes.
  const std::uint64_t bytes = platform::LogPageBytes(Cdw(entry, 0), Cdw(entry, 1));
  // No log page offsets (CDW12, CDW13).
  if (Cdw(entry, 2) != 0 || Cdw(entry, 3) != 0) return Failed(platform::kNvmeStatusInvalidField);
  if (logId == platform::kLogErrorInformation) {
    return LogData(Bytes(kErrorEntries * kErrorEntryBytes, 0), bytes);  // no error recorded
  }
  if (logId == platform::kLogHealth) {
    // Failure injection happens only after the log ID matched, so the error log is never failed.
    if (failing_ == "health-log") return Failed(platform::kNvmeStatusInternalError);
    return LogData(HealthLog(), bytes);
  }
  return Failed(platform::kNvmeStatusInvalidLogPage);
}

NvmeDriveModel::Outcome NvmeDriveModel::Execute(std::span<const std::uint8_t> entry) const {
  const std::uint8_t opcode = entry[platform::sqe::kOpcode];
  if (opcode == platform::kNvmeOpIdentify) {
    return Identify(platform::ReadLe32(entry, platform::sqe::kNsid), Cdw(entry, 0));
  }
  if (opcode == platform::kNvmeOpGetLogPage) return LogPage(entry);
  return Failed(platform::kNvmeStatusInvalidOpcode);
}

Answer NvmeDriveModel::Admin(std::span<const std::uint8_t> entry) const {
  Outcome outcome = Execute(entry);
  // Any nonzero status becomes an abort; the exact status is only visible through Execute.
  if (outcome.completion.status != 0) return Answer{.kind = Answer::Kind::kAborted};
  return Data(std::move(outcome.data));
}

}  // namespace zentrova::emulators
