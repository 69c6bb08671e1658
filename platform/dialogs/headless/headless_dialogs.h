#pragma once
#include <memory>

#include "platform/dialogs/dialogs.h"

namespace tavrel {

// Answers every box at once with its default answer. The engine itself
// writes the caption and text of headless boxes to standard error.
std::unique_ptr<Dialogs> MakeHeadlessDialogs();

}  // namespace tavrel
