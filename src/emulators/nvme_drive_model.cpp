#include "emulators/nvme_drive_model.h"

#include "platform/byte_order.h"
#include "platform/nvme_admin.h"

namespace zentrova::emulators {

namespace {

constexpr std::size_t kIdentifyBytes = 4096;
constexpr std::size_t kHealthBytes = 512;
constexpr std::size_t kErrorEntryBytes = 64;
constexpr std::uint8_t kErrorEntries = 64;
constexpr std::uint32_t kKelvinOffset = 273;
constexpr std::uint32_t kOnlyNamespace = 1;

// Identify Controller and Identify Namespace offsets.
constexpr std::size_t kVendorId = 0;
constexpr std::size_t kSubsystemVendorId = 2;
constexpr std::size_t kSerial = 4;
constexpr std::size_t kModel = 24;
constexpr std::size_t kFirmware = 64;
constexpr std::size_t kErrorEntriesLess1 = 262;  // ELPE, zero based
constexpr std::size_t kNamespaceCount = 516;     // NN
constexpr std::size_t kNamespaceSize = 0;
constexpr std::size_t kNamespaceCapacity = 8;
constexpr std::size_t kNamespaceUse = 16;
constexpr std::size_t kLbaFormat0 = 128;
constexpr unsigned kBlockSizeShift = 16;

// Health log offsets.
constexpr std::size_t kCriticalWarning = 0;
constexpr std::size_t kTemperature = 1;
constexpr std::size_t kSpare = 3;
constexpr std::size_t kSpareThreshold = 4;
constexpr std::size_t kUsed = 5;
constexpr std::size_t kUnitsRead = 32;
constexpr std::size_t kUnitsWritten = 48;
constexpr std::size_t kPowerCycles = 112;
constexpr std::size_t kPowerOnHours = 128;
constexpr std::size_t kUnsafeShutdowns = 144;
constexpr std::size_t kMediaErrors = 160;

void PutPadded(Bytes& block, std::size_t at, std::string_view text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    block[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

}  // namespace

NvmeDriveModel::NvmeDriveModel(Params& p)
    : model_(p.Text("model", "Zentrova NVMe SSD 512GB", 40)),
      serial_(p.Text("serial", "ZNV0000000001", 20)),
      firmware_(p.Text("firmware", "1.0", 8)),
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
  Bytes data(kIdentifyBytes, 0);
  platform::WriteLe16(data, kVendorId, static_cast<std::uint16_t>(vendorId_));
  platform::WriteLe16(data, kSubsystemVendorId, static_cast<std::uint16_t>(vendorId_));
  PutPadded(data, kSerial, serial_, 20);
  PutPadded(data, kModel, model_, 40);
  PutPadded(data, kFirmware, firmware_, 8);
  data[kErrorEntriesLess1] = kErrorEntries - 1;
  platform::WriteLe32(data, kNamespaceCount, kOnlyNamespace);
  return data;
}

Bytes NvmeDriveModel::IdentifyNamespace() const {
  Bytes data(kIdentifyBytes, 0);
  for (std::size_t at : {kNamespaceSize, kNamespaceCapacity, kNamespaceUse}) {
    platform::WriteLe32(data, at, namespaceBlocks_);
  }
  platform::WriteLe32(data, kLbaFormat0, blockShift_ << kBlockSizeShift);
  return data;
}

Bytes NvmeDriveModel::HealthLog() const {
  Bytes data(kHealthBytes, 0);
  data[kCriticalWarning] = static_cast<std::uint8_t>(criticalWarning_);
  platform::WriteLe16(data, kTemperature,
                      static_cast<std::uint16_t>(temperatureCelsius_ + kKelvinOffset));
  data[kSpare] = static_cast<std::uint8_t>(availableSpare_);
  data[kSpareThreshold] = static_cast<std::uint8_t>(spareThreshold_);
  data[kUsed] = static_cast<std::uint8_t>(percentageUsed_);
  platform::WriteLe32(data, kUnitsRead, dataUnitsRead_);
  platform::WriteLe32(data, kUnitsWritten, dataUnitsWritten_);
  platform::WriteLe32(data, kPowerCycles, powerCycles_);
  platform::WriteLe32(data, kPowerOnHours, powerOnHours_);
  platform::WriteLe32(data, kUnsafeShutdowns, unsafeShutdowns_);
  platform::WriteLe32(data, kMediaErrors, mediaErrors_);
  return data;
}

namespace {

NvmeDriveModel::Outcome Failed(std::uint16_t status) {
  NvmeDriveModel::Outcome outcome;
  outcome.completion.status = status;
  return outcome;
}

// The first `bytes` bytes of a log (the log as it is when more is asked).
NvmeDriveModel::Outcome LogData(Bytes log, std::uint64_t bytes) {
  if (bytes < log.size()) log.resize(static_cast<std::size_t>(bytes));
  return NvmeDriveModel::Outcome{.completion = {}, .data = std::move(log)};
}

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
  if (failing_ == "identify-namespace") return Failed(platform::kNvmeStatusInternalError);
  return {.completion = {}, .data = IdentifyNamespace()};
}

NvmeDriveModel::Outcome NvmeDriveModel::LogPage(std::span<const std::uint8_t> entry) const {
  const std::uint32_t logId = Cdw(entry, 0) & 0xFF;
  const std::uint64_t bytes = platform::LogPageBytes(Cdw(entry, 0), Cdw(entry, 1));
  // No log page offsets (CDW12, CDW13).
  if (Cdw(entry, 2) != 0 || Cdw(entry, 3) != 0) return Failed(platform::kNvmeStatusInvalidField);
  if (logId == platform::kLogErrorInformation) {
    return LogData(Bytes(kErrorEntries * kErrorEntryBytes, 0), bytes);  // no error recorded
  }
  if (logId == platform::kLogHealth) {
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
  if (outcome.completion.status != 0) return Answer{.kind = Answer::Kind::kAborted};
  return Data(std::move(outcome.data));
}

}  // namespace zentrova::emulators
