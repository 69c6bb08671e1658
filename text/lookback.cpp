// Lookback. (Being written.)
#include "text/lookback.h"

#include "app/engine.h"

namespace tavrel {

void LookbackAppend(Engine&, char) {}
void LookbackCommit(Engine&) {}
void LookbackClear(Engine&) {}
std::optional<std::string> LookbackPage(const Engine&, int32_t) { return std::nullopt; }
int32_t LookbackView(Engine&) { return 0; }

}  // namespace tavrel
