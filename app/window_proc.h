#pragma once
// The main window's procedure: turns messages into the engine's input state
// and carries out the commands and requests they stand for.
#include "platform/events.h"

namespace tavrel {

struct Engine;

void WindowProc(Engine& e, const Message& m);

// Menu command ids that the engine posts to itself.
constexpr int kCmdQuit = 40001;
constexpr int kCmdSkipToChoice = 40006;
constexpr int kCmdAutoMode = 40019;
constexpr int kCmdReset = 40028;

}  // namespace tavrel
