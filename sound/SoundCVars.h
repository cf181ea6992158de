#ifndef SOUND_SOUNDCVARS_H
#define SOUND_SOUNDCVARS_H

// The sound subsystem's console variables. The code reads each value at the
// moment it needs it, so a change takes effect at the next frame, the next
// sound started or the next device start. Several are registered only so
// configuration files that set them keep their lines.

#include "framework/CVar.h"

extern zkCVar s_noSound;
extern zkCVar s_volume;
extern zkCVar s_volume_dB;
extern zkCVar s_musicVolume;
extern zkCVar s_useOpenAL;
extern zkCVar s_useEAXReverb;
extern zkCVar s_openALEfxDebugMode;
extern zkCVar s_deviceName;
extern zkCVar s_device;
extern zkCVar s_debugHardware;
extern zkCVar s_warnOnMissingSamples;
extern zkCVar s_playDefaultSound;
extern zkCVar s_maxSamples;
extern zkCVar s_maxEmitterChannels;
extern zkCVar s_cushionFadeChannels;
extern zkCVar s_cushionFadeRate;
extern zkCVar s_cushionFadeLimit;
extern zkCVar s_cushionFadeOver;
extern zkCVar s_unpauseFadeInTime;
extern zkCVar s_doorDistanceAdd;
extern zkCVar s_useOcclusion;
extern zkCVar s_lockListener;
extern zkCVar s_singleEmitter;
extern zkCVar s_constantAmplitude;
extern zkCVar s_centerFractionVO;
extern zkCVar s_showStartSound;
extern zkCVar s_showVoices;
extern zkCVar sys_lang;
extern zkCVar preLoad_Samples;
extern zkCVar s_numberOfSpeakers;
extern zkCVar s_speakerFraction;
extern zkCVar s_subFraction;
extern zkCVar s_useCompression;
extern zkCVar s_drawSounds;
extern zkCVar s_showLevelMeter;
extern zkCVar s_meterTopTime;
extern zkCVar s_meterPosition;
extern zkCVar s_showPerfData;
extern zkCVar s_skipHardwareSets;

// Defined with other subsystems; the sound code reads them.
extern zkCVar s_musicvolume_dB;
extern zkCVar g_subtitles;

#endif
