/*
 * Answers the capacity verification's questions about the start-up's machine. Disks() hands over
 * the simulated machine's own disks, or builds and caches a backend for the emulated Windows or
 * this computer. DiskOf and DiskNamed turn a drive letter or a DEVICE into a physical drive's
 * path; on Linux they go by the drive map or the node itself. OpenJournal puts each disk's journal
 * in the folder that PrepareFolder makes.
 */
#include "app/machine_disks.h"

#include "app/journal_file.h"
#include "platform/drive_choice.h"
#include "platform/physical_drive.h"
#include "platform/utf8_path.h"
#include "platform/windows/windows_disks.h"

#ifdef _WIN32
#include "platform/windows/live_platform.h"
#else
#include "platform/linux/linux_disks.h"
#endif

namespace zentrova::app {

namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// The disk a DEVICE names on a machine of drive letters: a drive letter's
// physical drive, or a physical drive's own name.
std::optional<std::string> DiskOfMachine(const std::string& device, platform::Platform& machine) {
  // A name already in device form is kept as it is; a bare name gains the prefix, e.g.
  // PHYSICALDRIVE1 becomes \\.\PHYSICALDRIVE1.
  if (device.rfind(kDevicePrefix, 0) == 0) return device;
  if (device.rfind("PHYSICALDRIVE", 0) == 0) return std::string(kDevicePrefix) + device;
  const auto letter = platform::DriveLetterOf(device);
  if (!letter) return std::nullopt;
  // Opens the volume for queries only and closes it before `number` is checked, so the handle is
  // closed also when the lookup fails.
  const platform::Handle h =
      machine.Open(std::string(kDevicePrefix) + *letter + ":", platform::Access::kQuery);
  if (h == platform::kInvalidHandle) return std::nullopt;
  const auto number = machine.GetDeviceNumber(h);
  machine.Close(h);
  if (!number) return std::nullopt;
  return platform::PhysicalDrivePath(number->deviceNumber);
}

}  // namespace

platform::BlockDevices& MachineDisks::Disks() {
  if (platform::windows::EmulatedWindows* windows = startup_.emulatedWindows()) {
    // Rebuilt when the emulated Windows is another object than before, e.g. after a replay;
    // `disksOf_` compares addresses only.
    if (!disks_ || disksOf_ != windows) {
      disks_ = std::make_unique<platform::windows::WindowsDisks>(*windows);
      disksOf_ = windows;
    }
    return *disks_;
  }
  // The simulated machine keeps its own disks, so the cache is left alone.
  if (platform::sim::SimMachine* sim = startup_.sim()) return sim->Disks();
  if (!disks_ || disksOf_ != &startup_) {
#ifdef _WIN32
    disks_ = platform::windows::MakeLiveDisks();
#else
    disks_ = std::make_unique<platform::linux_backend::LinuxDisks>();
#endif
    // `&startup_` marks the cache as this computer's backend, an address no emulated Windows can
    // share.
    disksOf_ = &startup_;
  }
  return *disks_;
}

std::optional<std::string> MachineDisks::DiskOf(char letter) {
#ifndef _WIN32
  // With a real system on Linux, only the drive map answers; a letter with no entry or an empty
  // disk gives nothing, without asking the machine.
  if (!startup_.sim() && startup_.system()) {
    for (const auto& entry : startup_.system()->DriveMap()) {
      if (entry.letter == letter && !entry.disk.empty()) return entry.disk;
    }
    return std::nullopt;
  }
#endif
  return DiskOfMachine(std::string(1, letter), startup_.machine());
}

std::optional<std::string> MachineDisks::DiskNamed(const std::string& device) {
#ifndef _WIN32
  // On Linux without a simulated machine, the node is returned as it was given.
  if (!startup_.sim()) return device;
#endif
  return DiskOfMachine(device, startup_.machine());
}

std::optional<std::filesystem::path> MachineDisks::PrepareFolder(std::string& error) const {
  const std::filesystem::path folder = dataDir_ ? platform::PathOf(*dataDir_) : DefaultDataFolder();
  std::error_code ec;
  // The comma operator runs create_directories only for a non-empty folder and then tests `ec`; a
  // folder that exists already is no error.
  if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
    error = "no folder for the journal" +
            (folder.empty() ? "" : " (" + folder.string() + ": " + ec.message() + ")") +
            ": give one with --data-dir";
    return std::nullopt;
  }
  // Owner read, write and search only; whatever goes wrong here stays in `ec` and does not stop
  // the journal.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return folder;
}

ui::JournalOpening MachineDisks::OpenJournal(const platform::DiskIdentity& disk) {
  ui::JournalOpening out;
  // Without a folder, `out` carries only the error and no journal.
  if (const auto folder = PrepareFolder(out.error)) {
    out.journal = std::make_unique<JournalFile>(JournalPathFor(*folder, disk));
  }
  return out;
}

}  // namespace zentrova::app
