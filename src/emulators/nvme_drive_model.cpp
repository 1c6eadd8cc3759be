#include "emulators/nvme_drive_model.h"

#include "platform/byte_order.h"
#include "platform/nvme_admin.h"

namespace zentrova::emulators {

namespace {

constexpr std::size_t kIdentifyBytes = 4096;
constexpr std::size_t kHealthBytes = 512;
constexpr std::uint32_t kKelvinOffset = 273;

// Identify Controller and Identify Namespace offsets.
constexpr std::size_t kVendorId = 0;
constexpr std::size_t kSubsystemVendorId = 2;
constexpr std::size_t kSerial = 4;
constexpr std::size_t kModel = 24;
constexpr std::size_t kFirmware = 64;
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
      blockShift_(p.Number("blockShift", 9, 16)) {}

Bytes NvmeDriveModel::IdentifyController() const {
  Bytes data(kIdentifyBytes, 0);
  platform::WriteLe16(data, kVendorId, static_cast<std::uint16_t>(vendorId_));
  platform::WriteLe16(data, kSubsystemVendorId, static_cast<std::uint16_t>(vendorId_));
  PutPadded(data, kSerial, serial_, 20);
  PutPadded(data, kModel, model_, 40);
  PutPadded(data, kFirmware, firmware_, 8);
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

Answer NvmeDriveModel::Admin(std::span<const std::uint8_t> entry) const {
  const std::uint8_t opcode = entry[platform::sqe::kOpcode];
  const std::uint32_t cdw10 = platform::ReadLe32(entry, platform::sqe::kCdw10);
  const std::uint32_t selector = cdw10 & 0xFF;
  if (opcode == platform::kNvmeOpIdentify && selector == platform::kCnsController) {
    return Data(IdentifyController());
  }
  if (opcode == platform::kNvmeOpIdentify && selector == platform::kCnsNamespace) {
    return Data(IdentifyNamespace());
  }
  if (opcode == platform::kNvmeOpGetLogPage && selector == platform::kLogHealth) {
    return Data(HealthLog());
  }
  Answer error;
  error.kind = Answer::Kind::kAborted;
  return error;
}

}  // namespace zentrova::emulators
