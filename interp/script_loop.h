#pragma once
// ScriptLoop: the statement loop, in the define phase (from *define until
// `game`) or the game phase.
namespace tavrel {

struct Engine;

void ScriptLoop(Engine& e, bool definePhase);

// Text statements are collected into TextChunks of at most this many bytes.
constexpr int kTextChunkMax = 499;

}  // namespace tavrel
