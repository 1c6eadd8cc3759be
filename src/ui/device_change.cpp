/*
 * Turns a device notification into a list refresh. An arriving plain volume shows a message, gets
 * a refresh with the action "ADD", has its list entry selected and has its report shown. A
 * departed plain volume shows a message and gets a "REMOVE" refresh. Any other departed device
 * gets a full refresh. A volume counts as plain only when its flags are zero.
 */
#include "ui/device_change.h"

#include "ui/refresh.h"
#include "ui/report.h"

namespace zentrova::ui {

namespace {

constexpr int kLetterBits = 26;

bool IsPlainVolume(const DeviceChange& change) {
  return change.deviceType == kDeviceTypeVolume && change.flags == 0;
}

void ShowDeviceMessage(const Services& s, char letter) {
  const std::string text = DeviceMessageText(letter);
  s.view.SetLabelText(kMessageLabel, "");
  s.view.SetLabelText(kMessageLabel, text);
  s.state.core.DebugLog(text);
}

void SelectEntryOf(const Services& s, char letter) {
  // Entries begin with the bracketed letter, so drive E matches an entry starting "[E:\]"; the
  // first match is selected, and nothing is selected when none matches.
  const std::string prefix = std::string("[") + letter + ":\\]";
  const std::vector<std::string>& entries = s.state.ui.listEntries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].starts_with(prefix)) {
      s.view.SelectListEntry(static_cast<int>(i));
      return;
    }
  }
}

void VolumeArrived(const Services& s, char letter) {
  const std::string l(1, letter);
  ShowDeviceMessage(s, letter);
  // The refresh runs first so the list entries searched next already hold the arriving drive.
  RefreshDeviceList(s, l, "ADD");
  SelectEntryOf(s, letter);
  ShowDriveReport(s, l, "ADD");
}

void VolumeRemoved(const Services& s, char letter) {
  ShowDeviceMessage(s, letter);
  RefreshDeviceList(s, std::string(1, letter), "REMOVE");
}

}  // namespace

char UnitMaskLetter(std::uint32_t unitMask) {
  // Scans bits 0 to 25 upward. For 0x14 (bits 2 and 4) it stops at bit 2 and gives 'C'. With no
  // bit set it ends at 26, giving 'A' + 26.
  int bit = 0;
  while (bit < kLetterBits && !(unitMask & (1u << bit))) ++bit;
  return static_cast<char>('A' + bit);
}

std::string DeviceMessageText(char letter) {
  return std::string("[USB] ") + letter + ":\\ Updated list of devices!";
}

void HandleDeviceChange(const Services& s, const DeviceChange& change) {
  if (change.eventCode == kDeviceArrival) {
    if (IsPlainVolume(change)) VolumeArrived(s, UnitMaskLetter(change.unitMask));
  } else if (change.eventCode == kDeviceRemoveComplete) {
    if (change.deviceType != kDeviceTypeVolume) {
      RefreshDeviceList(s, "", "");
    } else if (change.flags == 0) {
      VolumeRemoved(s, UnitMaskLetter(change.unitMask));
    }
  }
}

}  // namespace zentrova::ui
