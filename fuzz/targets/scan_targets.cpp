// Targets that run the system's own steps over a FuzzedPlatform.

#include <algorithm>
#include <vector>

#include "ata/bridged_disk.h"
#include "ata/grouping.h"
#include "core/transport.h"
#include "fuzzed_platform.h"
#include "platform/storage_descriptor.h"
#include "probes/cascade.h"
#include "targets.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"
#include "usb/usb_walk.h"

namespace zentrova::fuzz {

namespace sd = platform::storage_descriptor;

// Made-up controller program images (the right size and known bytes), so
// the download paths of the SSS and Innostor probes run too.
void AddMadeUpImages(probes::ImageSet& images) {
  // Each of the four image kinds receives one image of its profile's size.
  for (probes::ImageKind kind : {probes::ImageKind::kSss, probes::ImageKind::kIs902c,
                                 probes::ImageKind::kIs916, probes::ImageKind::kIs902e}) {
    const probes::ImageProfile& profile = probes::ProfileOf(kind);
    // The image is zero-filled, then its head is copied to the start; the middle stays zero.
    std::vector<std::uint8_t> image(profile.size, 0x00);
    std::copy(profile.head.begin(), profile.head.end(), image.begin());
    // Counting back the tail's length from the end places the tail flush with the image's last
    // byte.
    std::copy(profile.tail.begin(), profile.tail.end(),
              image.end() - static_cast<long>(profile.tail.size()));
    images.Accept(kind, std::move(image));
  }
}

int FuzzCascade(const std::uint8_t* data, std::size_t size) {
  FuzzedPlatform machine(data, size, sd::kBusUsb);
  ui::AppState state;
  // Row E is made current and given VID 090C and PID 1000, which the probes then read from the
  // current row.
  state.core.table.setCurrentIndex(core::DriveTable::IndexOf('E'));
  core::Row& row = state.core.table.current();
  row[core::DriveLetter] = "E";
  row[core::VidText] = "090C";
  row[core::PidText] = "1000";
  AddMadeUpImages(state.images);
  core::Transport transport(machine);
  // Handle 1 is set without opening anything; the fuzzed platform answers from the input.
  transport.SetHandle(1);
  probes::RunControllerProbes(state.core, machine, transport, state.images);
  return 0;
}

int FuzzBridgedDisk(const std::uint8_t* data, std::size_t size) {
  FuzzedPlatform machine(data, size, sd::kBusUsb);
  ui::AppState state;
  const std::size_t index = core::DriveTable::IndexOf('E');
  state.core.table.setCurrentIndex(index);
  core::Row& row = state.core.table.current();
  row[core::DriveLetter] = "E";
  core::Transport transport(machine);
  // The volume is opened read-write on the fuzzed machine, and the same handle goes to both the
  // transport and the DriveScan.
  const platform::Handle handle = machine.Open("\\\\.\\E:", platform::Access::kReadWrite);
  transport.SetHandle(handle, 'E');
  core::DriveScan drive{.letter = 'E', .volumeHandle = handle, .transport = transport};
  // A disk reported by the inspection must be findable again for its row and index; otherwise the
  // trap stops the fuzzer.
  if (ata::InspectBridgedDisk(state.core, state.ata, machine, drive, "USB 152D:0578") &&
      ata::FindBridgedDisk(state.ata, row, index) == nullptr) {
    __builtin_trap();  // a disk found is found for its row
  }
  return 0;
}

int FuzzAtaInspection(const std::uint8_t* data, std::size_t size) {
  FuzzedPlatform machine(data, size, sd::kBusSata);
  ui::AppState state;
  ui::ScanDrives(state, machine);
  return 0;
}

int FuzzUsbWalk(const std::uint8_t* data, std::size_t size) {
  FuzzedPlatform machine(data, size, sd::kBusUsb);
  ui::AppState state;
  usb::WalkUsbDevices(state.usb, machine, state.core.diagnostics);
  return 0;
}

int FuzzScan(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the bus (odd for USB, even for SATA) and the rest is the platform's
  // input; empty input returns before data[0] is read.
  FuzzedPlatform machine(data + 1, size - 1, data[0] & 1 ? sd::kBusUsb : sd::kBusSata);
  ui::AppState state;
  // Scan, grouping and USB walk share one state in this order, so grouping sees the rows the scan
  // filled.
  ui::ScanDrives(state, machine);
  ata::GroupDriveRows(state.core.table, machine);
  usb::WalkUsbDevices(state.usb, machine, state.core.diagnostics);
  return 0;
}

}  // namespace zentrova::fuzz
