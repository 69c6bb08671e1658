#include "sound/sound_hooks.h"

#include "core/engine.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/sound_service.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

// Timer 1, every 10 ms of engine time while it runs: finished sound channels
// are released; looping CD, MIDI, player music and the wave are restarted.
void RunSoundTick(Engine& e) {
  ReleaseFinishedChannels(e);
  RunMusicTick(e);
  RunWaveLoop(e);
}

}  // namespace

void RegisterSoundWaitHooks(Engine& e) {
  e.pump.turnHooks.push_back(WaitHook{"sound service", &RunDueSoundService, &NextSoundServicePass});
  e.pump.tickHooks.push_back(WaitHook{"sound maintenance", &RunSoundTick, nullptr});
}

}  // namespace tavrel
