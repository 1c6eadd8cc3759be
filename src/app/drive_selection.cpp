/*
 * Turns the command line's device names into a set of chosen drives. Each entry point first lists
 * the drives the machine knows, then Select passes the names and that list to
 * platform::ChooseDrives. A refused name yields a "NAME: REASON" refusal; otherwise the chosen
 * letters wrap the machine in a ChosenDrives. On Linux the list also carries node, disk and mount
 * point, and a path finder lets a name reach a drive through a link.
 */
#include "app/drive_selection.h"

#include "platform/ascii_case.h"
#include "platform/drive_choice.h"

namespace zentrova::app {

namespace {

std::vector<platform::NamedDrive> Letters(const std::vector<std::string>& roots) {
  std::vector<platform::NamedDrive> drives;
  for (const std::string& root : roots) {
    // Only the first character of each root counts, upper-cased, so "e:\" gives E; empty roots are
    // skipped.
    if (!root.empty()) drives.push_back({.letter = platform::AsciiUpper(root[0])});
  }
  return drives;
}

DriveSelection Select(const std::vector<std::string>& names,
                      const std::vector<platform::NamedDrive>& drives, platform::Platform& machine,
                      const platform::PathFinder& find = {}) {
  DriveSelection selection;
  // No names leaves both members empty, which means every drive is inspected.
  if (names.empty()) return selection;
  platform::DriveChoice choice = platform::ChooseDrives(names, drives, find);
  if (choice.refusedName) {
    selection.refusal = *choice.refusedName + ": " + choice.reason;
  } else {
    selection.chosen = std::make_unique<platform::ChosenDrives>(machine, std::move(choice.letters));
  }
  return selection;
}

}  // namespace

DriveSelection SelectOnMachine(const std::vector<std::string>& names,
                               platform::sim::SimMachine& sim, platform::Platform& machine) {
  std::vector<platform::NamedDrive> drives = Letters(sim.LogicalDriveStrings());
  // Drives that arrive later through the file's events count too, so a name may choose a letter
  // absent at the start.
  for (const platform::sim::Event& event : sim.Events()) {
    if (event.kind == platform::sim::Event::Kind::kArrive) {
      drives.push_back({.letter = event.drive.letter});
    }
  }
  return Select(names, drives, machine);
}

#ifdef _WIN32
DriveSelection SelectOnThisComputer(const std::vector<std::string>& names, ThisComputer& system) {
  return Select(names, Letters(system.LogicalDriveStrings()), system);
}

// On Windows there are no disk nodes to report.
DiskNodes DiskNodesOf(ThisComputer&) { return {}; }
#else
DriveSelection SelectOnThisComputer(const std::vector<std::string>& names, ThisComputer& system) {
  std::vector<platform::NamedDrive> drives;
  for (const auto& entry : system.DriveMap()) {
    drives.push_back({.letter = entry.letter,
                      .node = entry.node,
                      .disk = entry.disk,
                      .mountPoint = entry.mountPoint});
  }
  // The finder asks the system to resolve a path, so a link or mount point can name a drive.
  return Select(names, drives, system,
                [&system](const std::string& path) { return system.FindPath(path); });
}

DiskNodes DiskNodesOf(ThisComputer& system) {
  DiskNodes nodes;
  for (const auto& entry : system.DriveMap()) {
    // Letters without a disk node are left out of the map.
    if (!entry.disk.empty()) nodes[entry.letter] = entry.disk;
  }
  return nodes;
}
#endif

}  // namespace zentrova::app
