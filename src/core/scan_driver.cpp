/*
 * Scans every logical drive into the drive table. ScanDrives walks the system's drive strings
 * under one shared transport. ScanDrive fills the row at the letter's index with the storage
 * descriptor's facts, then calls whichever optional inspection steps fit the drive's bus. The
 * progress learns of the scan's start and end and of each drive, and the abandoned flag stops the
 * loop and, through the transport, further device commands.
 */
#include "core/scan_driver.h"

#include "core/text.h"
#include "platform/device_type.h"
#include "platform/storage_descriptor.h"

namespace zentrova::core {

namespace sd = platform::storage_descriptor;

namespace {

// "已存在,跳过检测." (already present, detection skipped) in GB2312, after
// a colon and a blank, then CR LF.
constexpr char kAlreadyPresent[] =
    "\x3A\x20\xD2\xD1\xB4\xE6\xD4\xDA\x2C\xCC\xF8\xB9\xFD\xBC\xEC\xB2\xE2\x2E\x0D\x0A";

bool IsAtaBus(std::uint32_t bus) { return bus == sd::kBusAta || bus == sd::kBusSata; }

// Tells the progress that a scan runs, and that it ended however it ends.
class ScanInProgress {
 public:
  explicit ScanInProgress(ScanProgress& progress) : progress_(progress) {
    progress_.ScanStarted(ScanClock::now());
  }
  // The destructor runs on every return path, so ScanEnded follows each ScanStarted.
  ~ScanInProgress() { progress_.ScanEnded(); }
  ScanInProgress(const ScanInProgress&) = delete;
  ScanInProgress& operator=(const ScanInProgress&) = delete;

 private:
  ScanProgress& progress_;
};

}  // namespace

void ScanDriver::ScanDrives() {
  const ScanInProgress inProgress(state_.progress);
  state_.DebugCommandLog("\r\nGetUsbDisks:\r\n");
  const std::vector<std::string> driveStrings = platform_.LogicalDriveStrings();
  // With no drives nothing else runs, and the destructor still ends the scan.
  if (driveStrings.empty()) return;
  Transport transport(platform_, &state_.diagnostics);
  transport.SetStop(&state_.abandoned);
  for (const std::string& driveString : driveStrings) {
    // A dialog the user has closed inspects no further drive.
    if (state_.abandoned) return;
    if (driveString.empty()) continue;
    state_.progress.DriveStarted(driveString[0], ScanClock::now());
    ScanDrive(driveString, transport);
  }
}

bool ScanDriver::AlreadyScanned(char letter) const {
  const std::string key(1, letter);
  bool scanned = false;
  // Every matching row is logged, not just the first one.
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const std::string& field0 = state_.table.row(i)[DriveLetter];
    if (field0 != key) continue;
    scanned = true;
    state_.DebugLog(field0 + kAlreadyPresent);
  }
  return scanned;
}

void ScanDriver::CopyDescriptorTexts(const platform::StorageDescriptorFields& descriptor) {
  Row& row = state_.table.current();
  row[VendorString] = Trim(descriptor.vendor.value_or(""));
  row[ProductString] = Trim(descriptor.product.value_or(""));
  row[RevisionString] = Trim(descriptor.revision.value_or(""));
}

void ScanDriver::ScanDrive(const std::string& driveString, Transport& transport) {
  const char letter = driveString[0];
  const std::string devicePath = std::string("\\\\.\\") + letter + ":";
  state_.DebugCommandLog(Format("-------------------------------------- %c:\r\n", letter));
  // A letter already present in any row is not scanned again.
  if (AlreadyScanned(letter)) return;

  DriveScan drive{.letter = letter, .transport = transport};
  drive.queryHandle = platform_.Open(devicePath, platform::Access::kQuery);
  // Without a query handle, no row is touched for this letter.
  if (drive.queryHandle == platform::kInvalidHandle) return;
  const auto descriptorBytes = platform_.StorageDescriptor(drive.queryHandle);
  if (!descriptorBytes) {
    platform_.Close(drive.queryHandle);
    return;
  }
  // Without a device number, the drive keeps the type and number it was created with.
  if (const auto number = platform_.GetDeviceNumber(drive.queryHandle)) {
    drive.deviceType = number->deviceType;
    drive.physicalDrive = number->deviceNumber;
  }
  const platform::StorageDescriptorFields descriptor =
      platform::ParseStorageDescriptor(*descriptorBytes);
  drive.busType = descriptor.busType;

  // Letter E has code 69 and fills row 69. The row is emptied first, so no field from before
  // remains.
  const std::size_t rowIndex = DriveTable::IndexOf(letter);
  state_.table.setCurrentIndex(rowIndex);
  state_.table.EmptyRow(rowIndex);
  Row& row = state_.table.current();
  row[DriveLetter] = std::string(1, letter);
  state_.table.currentDevice() = RowDevice{
      .known = true, .key = {drive.deviceType, drive.physicalDrive}, .busType = drive.busType};

  const bool usb = drive.busType == sd::kBusUsb;
  const bool ata = IsAtaBus(drive.busType);
  if (usb) {
    CopyDescriptorTexts(descriptor);
    if (state_.switches.debug) {
      state_.commandLog.Set(Format("USB Devices for %c:\r\n\r\n", letter));
      state_.commandLog.Append(Format("USB(Vendor:%s,Product:%s,ProductRevision:%s) for %c:\r\n",
                                      row[VendorString].c_str(), row[ProductString].c_str(),
                                      row[RevisionString].c_str(), letter));
      state_.commandLog.Write(state_.logFile);
    }
    if (steps_.associateUsb) steps_.associateUsb(drive);
  }
  // A drive on another bus (NVMe, SCSI, SAS, SD, virtual disks) is named
  // by its storage descriptor, and its volume's partition is read like any
  // disk's.
  const bool otherDisk = !usb && !ata && drive.deviceType == platform::device_type::kDisk;
  if (otherDisk) CopyDescriptorTexts(descriptor);

  drive.volumeHandle = platform_.Open(devicePath, platform::Access::kReadWrite);
  const RowDevice& device = state_.table.currentDevice();
  // The device key goes to the transport only when a device type was read; an invalid volume
  // handle is passed as it is.
  transport.SetHandle(drive.volumeHandle, letter,
                      device.key.deviceType != 0 ? std::optional(device.key) : std::nullopt);

  // Every scan of a letter inspects its disk again, so a refresh, or a
  // second letter of the same disk, finds the same facts as the first.
  if (ata && steps_.inspectAta) steps_.inspectAta(drive);
  // The row was emptied above, so this matches only a class written by a step that has run since.
  if (row[DeviceClass] == "CDROM") {
    row[FileSystem] = platform_.FileSystemName(std::string(1, letter) + ":\\").value_or("");
  }
  if ((ata || usb || otherDisk) && steps_.inspectPartition) steps_.inspectPartition(drive);
  if (drive.busType == sd::kBusNvme && steps_.inspectNvme) steps_.inspectNvme(drive);
  if (usb && steps_.runControllerProbes) steps_.runControllerProbes(drive);
  // The bridged-drive step runs only when no controller probe set found.
  if (usb && !state_.found && steps_.inspectBridgedDrive) steps_.inspectBridgedDrive(drive);
  state_.table.currentDevice().silent = transport.Silent();

  // The volume handle is closed only if it opened. found is then cleared for the next drive, and
  // the query handle closes last.
  if (drive.volumeHandle != platform::kInvalidHandle) platform_.Close(drive.volumeHandle);
  state_.found = false;
  platform_.Close(drive.queryHandle);
}

}  // namespace zentrova::core
