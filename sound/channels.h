#pragma once
// The sound channel engine: 52 channels that each hold one whole decoded
// sound (channel 0 the voice, 1-49 effects, 50 and 51 the intro and loop of
// two-part music), their volumes as attenuations, the release of finished
// one-shot channels by the maintenance tick. The service that ducks the
// music and hands two-part music over: sound/sound_service.h.
//
// The functions without a "Locked" suffix are for the main thread. Channel
// numbers are checked by the callers.
#include <cstdint>
#include <string>

#include "platform/audio/audio.h"
#include "sound/sound_state.h"

namespace tavrel {

struct Engine;

// An attenuation (0 full ... 100 silent) in hundredths of a decibel: -25 per
// step, and 100 is silence (-10000).
int32_t AttenuationToCentibels(int32_t attenuation);
// The linear gain of an attenuation; 0 for silence. Values outside the
// device's range (-10000 to 0 hundredths of a decibel) give -1.
double AttenuationToGain(int32_t attenuation);

// Opens the device once; false when it cannot be opened.
bool InitSoundDevice(Engine& e);
// Loads a whole sound file (a path on disk) into the channel, releasing
// what it held. Files ending in "ogg" are decoded by the mixer and last at
// least one second; others are read as RIFF wave files, and one whose data
// the file cuts short lasts as long as its header declares. False when the
// device, the file or its format fails; nothing is reported. A declared
// length beyond what a sound may take (kLargestSoundBytes) says nothing of
// the sound's length: the bytes the file holds are played.
bool LoadChannel(Engine& e, int channel, const std::string& path);
// Starts the channel from its start, once or looping. Channel 0 takes the
// voice volume, channels 1-49 the effect volume. A start the device refuses
// ends the run with its error.
void PlayChannel(Engine& e, int channel, bool loop);
// Releases the channel at once.
void StopChannel(Engine& e, int channel);
// Releases every channel at once, one-shot and looping.
void StopAllChannels(Engine& e);
// Sets the channel's attenuation; it applies to the loaded sound.
void SetChannelVolume(Engine& e, int channel, int32_t attenuation);
// True while a one-shot channel plays. A channel found finished is released.
// Looping and idle channels are not "playing", and neither is one started
// without a sound.
bool IsChannelPlaying(Engine& e, int channel);
// The maintenance tick's work: one-shot channels 0-48 that have finished are
// released.
void ReleaseFinishedChannels(Engine& e);

// Wakes the real-time service thread from its idle sleep: a voice or an
// intro has started.
void WakeSoundService(Engine& e);

// Reports a start the device refused: the run ends with its error text
// (failures without one stay silent).
void ReportPlayFailure(Engine& e, PlayResult r);
// Keeps the maintenance tick waking while a one-shot channel that the tick
// releases plays, so that it is released on time. Looping channels never
// finish by themselves, so waits beside looping sound (and idle waits) sleep
// undisturbed: every wake-up costs processor time.
void SyncSoundTickUse(Engine& e);

// Versions for callers that hold channelMutex (the music code's fades and
// the service itself).
void StopChannelLocked(Engine& e, int channel);
void SetChannelVolumeLocked(Engine& e, int channel, int32_t attenuation);
bool IsChannelPlayingLocked(Engine& e, int channel);
// Whether the started one-shot channel still has sound to play. A channel
// started without a sound has none: it has finished at once, so that nothing
// waits for it for ever.
bool StillSoundsLocked(Engine& e, const SoundChannel& c, int channel);
// Starts a channel that holds its sound.
PlayResult StartChannelLocked(Engine& e, int channel, bool loop);

}  // namespace tavrel
