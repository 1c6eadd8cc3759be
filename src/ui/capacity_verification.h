#pragma once
// The capacity verification from the dialog: its label beside a removable
// disk's report, the question that asks for the user's consent, and the run
// on the refresh worker, whose report replaces the pane. Nothing is written
// before the user answers yes.

#include <string_view>

#include "ui/services.h"

namespace zentrova::ui {

// Shows "Verify capacity(E:)" when the letter lies on a USB disk or a card
// that the machine can write, hides it otherwise.
void SetVerifyLabel(const Services& s, std::string_view letter);

// The label's click: asks the user about the current letter's disk.
void AskToVerifyCapacity(const Services& s);

// The answer to that question; a yes runs the verification (the blocks an
// interrupted earlier run left go back first). An answer to any other
// question than the last one asked does nothing.
void AnswerVerification(const Services& s, int questionId, bool yes);

}  // namespace zentrova::ui
