#pragma once
// Lookback: the pages of text shown so far, and the viewer that pages back
// through them in the text window.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tavrel {

struct Engine;

void LookbackAppend(Engine& e, char byte);
void LookbackCommit(Engine& e);
void LookbackClear(Engine& e);
// n = 0 the current page; n >= 1 the n-th newest committed page.
std::optional<std::string> LookbackPage(const Engine& e, int32_t n);
// The viewer; 1 when it was shown, 0 when there was nothing to show.
int32_t LookbackView(Engine& e);

// The default page-button pictures (uoncur.bmp, uoffcur.bmp, doncur.bmp,
// doffcur.bmp, small black pictures where missing), unless the first button
// has a picture already: after the define phase of the first start. The
// viewer also calls it, so that it has buttons however it is reached.
void LoadDefaultLookbackButtons(Engine& e);
// The game reset: recording on, the current page emptied. The history stays.
void ResetLookbackForGame(Engine& e);

}  // namespace tavrel
