#pragma once
// The dialog's smaller actions: the clipboard copy of the report, link
// clicks, the label commands, safe removal and the forced refresh (the
// capacity verification's label asks its question, capacity_verification.h).

#include <string>

#include "ui/services.h"

namespace zentrova::ui {

// Copies the last report (not what the pane shows now) and tells its
// length. Touches only the current report text: safe on the view's thread
// while a refresh runs.
void CopyReportToClipboard(AppState& state, View& view);

// Opens what a link of the pane leads to.
void ClickLink(const Services& s, const std::string& linkText);

// A click on a label of the dialog; labels without a command do nothing.
void ClickLabel(const Services& s, int controlId);

void ForceRefresh(const Services& s);
void SafelyRemoveCurrentDrive(const Services& s);

}  // namespace zentrova::ui
