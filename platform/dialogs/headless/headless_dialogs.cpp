/*
 * Stands in for a screen: a box is reported through the base class and answered without waiting,
 * Yes for a yes/no question and OK otherwise, whatever its icon or owner.
 */
#include "platform/dialogs/headless/headless_dialogs.h"

#include "platform/dialogs/dialogs.h"

namespace tavrel {
namespace {

class HeadlessDialogs final : public Dialogs {
 public:
  BoxAnswer ShowMessageBox(std::string_view caption, std::string_view text, BoxButtons buttons, BoxIcon,
                           bool) override {
    ReportBox(caption, text);
    return DefaultAnswer(buttons);
  }
  void ShowFatalError(std::string_view caption, std::string_view text) override { ReportBox(caption, text); }
};

}  // namespace

std::unique_ptr<Dialogs> MakeHeadlessDialogs() { return std::make_unique<HeadlessDialogs>(); }

}  // namespace tavrel
