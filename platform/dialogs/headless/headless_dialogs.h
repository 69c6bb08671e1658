#pragma once
#include <memory>

#include "platform/dialogs/dialogs.h"

namespace tavrel {

// No box is ever shown: each box's caption and text go to the error stream
// and it is answered at once with its default answer; a fatal error is
// written there too.
std::unique_ptr<Dialogs> MakeHeadlessDialogs();

}  // namespace tavrel
