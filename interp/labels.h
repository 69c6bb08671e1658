#pragma once
// The LabelTable: every '*name' that starts a line, indexed once after the
// ScriptImage is loaded, so that a jump is a table look-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;

void BuildLabelTable(Engine& e);
// Jumps to the label (any case) and logs it; a missing label is fatal.
void GotoLabel(Engine& e, std::string_view name);
bool LabelExists(const Engine& e, std::string_view name);

}  // namespace tavrel
