#pragma once
// The sound service: the pass that ducks the music under the voice and hands
// two-part music over from its intro to its loop, run every millisecond by
// its own thread in real time and by the waits in virtual time.
#include <cstdint>

namespace tavrel {

struct Engine;

// Starts the service (once; a second call does nothing).
void StartSoundService(Engine& e);
// Stops the service thread and waits for it.
void StopSoundService(Engine& e);
// One pass of the service at clock value `now`: ducking, then the loop
// music hand-over. In real time the service thread runs it every
// millisecond.
void ServicePass(Engine& e, uint32_t now);
// Main thread, from the message pumps: in virtual time runs the pass when it
// is due; reports a failure of the service thread; keeps the maintenance
// tick in use while any channel is active.
void RunDueSoundService(Engine& e);
// In virtual time, when the service has work pending: true and *due set to
// the clock value of its next pass. Waits wake for it.
bool NextSoundServicePass(Engine& e, uint32_t* due);
// Stops the service, releases every channel and closes the device.
void ShutdownSoundDevice(Engine& e);

}  // namespace tavrel
