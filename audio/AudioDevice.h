#pragma once
// The one audio output that every sound shares. Sounds hold a counted
// reference to it; the output closes when the last reference goes.

#include <memory>

class CAudioDevice;
using CAudioDeviceRef = std::shared_ptr<CAudioDevice>;

// Null when no output could be opened: the game then runs silent.
extern CAudioDeviceRef gAudioDevice;

// Opens the system's default output into gAudioDevice, releasing any held
// before; logs a line and returns false when there is none.
bool openAudioDevice();

// A new reference to gAudioDevice (null when there is none).
CAudioDeviceRef sharedAudioDevice();

// Drops gAudioDevice's own reference.
void releaseAudioDevice();
