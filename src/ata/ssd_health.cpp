/*
 * Reads an SSD's health readings and controller identity for the current row through direct ATA
 * commands. ReadSsdHealth reads SMART data once and fills temperature and the layout readings. It
 * then probes SandForce and then Marvell, each with a data-out request followed by a data-in
 * answer. Last, it passes the data it already read to ReadSmart, which reads only the thresholds
 * and records the attributes.
 */
#include "ata/ssd_health.h"

#include <algorithm>

#include "ata/smart_data.h"
#include "ata/smart_reading.h"
#include "ata/task_files.h"

namespace zentrova::ata {

namespace {

namespace ab = platform::ata_block;

// Task files: features, sector count, LBA low, LBA mid, LBA high, device,
// command.
constexpr TaskFile kSandForceWriteLog{0xD6, 0x01, 0xE0, 0x4F, 0xC2, 0x00, 0xB0};  // log E0
constexpr TaskFile kSandForceReadLog{0xD5, 0x01, 0xE1, 0x4F, 0xC2, 0x00, 0xB0};   // log E1
constexpr TaskFile kMarvellOut{0xFC, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF};
constexpr TaskFile kMarvellIn{0xFD, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF};

constexpr std::uint8_t kSandForceRequest = 0xC0;  // payload byte 1
constexpr std::uint8_t kMarvellRequest = 0x21;    // payload byte 0

constexpr char kChipModelHeading[] = "%s\r\n\r\nExec CMD for %c:(GET ChipModel)\r\n";

// Zero-fills the first sector and sets one byte of the payload.
void PreparePayload(core::Transport& transport, std::size_t at, std::uint8_t value) {
  std::span<std::uint8_t> buffer = transport.buffer();
  std::fill_n(buffer.begin(), kSectorBytes, std::uint8_t{0});
  buffer[at] = value;
}

std::optional<SmartSector> ReadHealth(core::Row& row, const AtaState& ata, AtaCommands& commands) {
  auto data = ReadSmartSector(commands, kSmartReadData,
                              "\r\n\r\nExec CMD for %c:(GET Temperature/POWERS/BADBLOCK)\r\n");
  if (data) RecordHealthReadings(row, ata, *data);
  return data;
}

void DetectSandForce(core::Row& row, AtaCommands& commands) {
  PreparePayload(commands.transport(), 1, kSandForceRequest);
  // If the request write fails, no answer is read and the row is left unchanged.
  if (!commands.Send(ab::kFlagDataOut, kSandForceWriteLog,
                     "\r\n\r\nExec CMD(OUT) for %c:(SandForce)\r\n")) {
    return;
  }
  // Zeroes the buffer so the request payload left there is not read back as the answer.
  commands.transport().Fill(0);
  const bool answered =
      commands.SendAppending(ab::kFlagDataIn, kSandForceReadLog, kChipModelHeading);
  // The appended log is written whether or not the read succeeded.
  commands.WriteLog();
  if (!answered) return;
  // When bytes 16 to 19 of the answer are all zero, the vendor fields are left as they were.
  if (const auto model = SandForceModel(commands.Sector())) {
    row[core::ControllerVendor] = "SandForce";
    row[core::ControllerModel] = *model;
  }
}

void DetectMarvell(core::Row& row, AtaCommands& commands) {
  PreparePayload(commands.transport(), 0, kMarvellRequest);
  commands.transport().ata().SetTransferLength(kSectorBytes);
  if (!commands.Send(ab::kFlagDataOut, kMarvellOut, "\r\n\r\nExec CMD(OUT) for %c:(Marvell)\r\n")) {
    return;
  }
  commands.transport().Fill(0);
  const bool answered = commands.SendAppending(ab::kFlagDataIn, kMarvellIn, kChipModelHeading);
  commands.WriteLog();
  if (answered && IsMarvell(commands.Sector())) {
    row[core::ControllerVendor] = "Marvell";
    // Marvell runs after SandForce, so a disk matching both ends as Marvell with an empty model.
    row[core::ControllerModel].clear();
  }
}

}  // namespace

void RecordHealthReadings(core::Row& row, const AtaState& ata,
                          std::span<const std::uint8_t> smart) {
  // Hex is the default. Layouts 2 and 3 each include Temperature, so for those digits it is
  // overwritten in decimal; any other digit keeps the hex.
  row[core::Temperature] = TemperatureHex(smart);
  std::span<const HealthReading> layout;
  // With digit "3", power-on hours come from bytes 31 to 34, slot 2's first raw bytes.
  if (ata.sataDigit == "2") layout = kHealthLayout2;
  if (ata.sataDigit == "3") layout = kHealthLayout3;
  for (const HealthReading& reading : layout) row[reading.field] = ReadingText(smart, reading);
}

void ReadSsdHealth(core::CoreState& state, AtaState& ata, AtaCommands& commands) {
  core::Row& row = state.table.current();
  const std::optional<SmartSector> data = ReadHealth(row, ata, commands);
  DetectSandForce(row, commands);
  DetectMarvell(row, commands);
  // Passing the data avoids a second READ SMART DATA. A failed health read skips SMART recording
  // entirely.
  if (data) ReadSmart(state, ata, commands, data);
}

}  // namespace zentrova::ata
