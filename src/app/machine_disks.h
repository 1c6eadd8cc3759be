#pragma once
// The disks of the machine the program looks at, for the capacity
// verification: the simulated machine's, the emulated Windows' (the
// Windows backend over the simulated machine), or this computer's; which
// disk a drive letter or a command line's DEVICE names; and each disk's
// journal in the data folder (--data-dir, else DefaultDataFolder()).
// It follows the start-up's machine, also after a replay.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "ui/capacity_access.h"

namespace zentrova::app {

class MachineDisks final : public ui::CapacityAccess {
 public:
  MachineDisks(Startup& startup, std::optional<std::string> dataDir)
      : startup_(startup), dataDir_(std::move(dataDir)) {}

  platform::BlockDevices& Disks() override;
  std::optional<std::string> DiskOf(char letter) override;
  ui::JournalOpening OpenJournal(const platform::DiskIdentity& disk) override;

  // The disk a DEVICE of the command line names: a drive letter or a
  // physical drive on a machine of drive letters, the node itself on
  // this Linux computer.
  std::optional<std::string> DiskNamed(const std::string& device);

  // The journal's folder, made when missing and kept to its owner;
  // nothing, with the reason in `error`, when there is none.
  std::optional<std::filesystem::path> PrepareFolder(std::string& error) const;

 private:
  Startup& startup_;
  std::optional<std::string> dataDir_;
  const void* disksOf_ = nullptr;  // the machine `disks_` answers for
  std::unique_ptr<platform::BlockDevices> disks_;
};

}  // namespace zentrova::app
