#pragma once
// Save points: the place a saved game resumes from. The statement loop takes
// one at the top of a page in the game phase (the text cursor in the
// window's first cell); text output, the text routines and `csel` give it
// up once the page has something of its own. Tavrel does not keep saved
// games, so a save point records nothing and both seams do nothing; they
// mark every place that takes or gives one up.
namespace tavrel {

struct Engine;

// At the top of every statement of the game phase: a save point when the
// text cursor stands in the window's first cell.
inline void TakeSavePoint(Engine&) {}
inline void ClearSavePoint(Engine&) {}

}  // namespace tavrel
