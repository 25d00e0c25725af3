// The system's default audio input and output through Qt Multimedia, as the
// backend of the voice memo recorder.
#pragma once
#include <memory>

#include "platform/plat_wave_audio.h"

std::unique_ptr<plat::AudioDevices> MakeSystemAudioDevices();
