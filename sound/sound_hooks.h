#pragma once
// The sound subsystem's part in every wait.
namespace tavrel {

struct Engine;

// Hands the wait service the sound service's pass (run at every turn of a
// wait, waking it when a virtual-time pass is due) and the maintenance
// tick's work (finished channels released, looping media restarted).
void RegisterSoundWaitHooks(Engine& e);

}  // namespace tavrel
