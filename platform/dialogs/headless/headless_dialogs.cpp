#include "platform/dialogs/headless/headless_dialogs.h"

#include "platform/dialogs/dialogs.h"

namespace tavrel {
namespace {

class HeadlessDialogs final : public Dialogs {
 public:
  BoxAnswer ShowMessageBox(std::string_view, std::string_view, BoxButtons buttons, BoxIcon,
                           bool) override {
    return DefaultAnswer(buttons);
  }
};

}  // namespace

std::unique_ptr<Dialogs> MakeHeadlessDialogs() { return std::make_unique<HeadlessDialogs>(); }

}  // namespace tavrel
