/*
 * Defines the sound code's console variables as global objects, each built from a name, a default
 * given as text, flags and a description. The emitter code reads them at the moment of use, for
 * example to drop a start or to print a trace line. Their construction order relative to globals
 * in other source files is unspecified, so no other global's constructor may depend on them. The
 * ranges named in the descriptions are only text unless a minimum and maximum are passed as well.
 */
#include "sound/SoundCVars.h"

#include "framework/CmdSystem.h"
#include "sys/info/Languages.h"

namespace {

// The null ends the list. The array is a template argument below, so it has to keep static
// storage, and its entries must agree with the 0 to 2 range given there.
const char* drawSoundsValues[] = {"0", "1", "2", nullptr};

}  // namespace

// Not a cheat: whether this machine makes sound at all is its own business,
// and a server's reset of the cheats must not turn output on.
zkCVar s_noSound("s_noSound", "0", CVAR_BOOL | CVAR_NOCHEAT,
                 "returns NULL for all sounds loaded and does not update the sound rendering");
// A linear factor, where 1.0 leaves the level unchanged. No limits are passed, so the 0-1 in the
// text is not enforced here.
zkCVar s_volume("s_volume", "1.0", CVAR_FLOAT | CVAR_ARCHIVE, "master volume (0-1)");
// Decibels add where linear factors multiply, so 0 is the neutral value here, as 1.0 is for
// s_volume.
zkCVar s_volume_dB("s_volume_dB", "0", CVAR_FLOAT | CVAR_SOUND | CVAR_ARCHIVE, "volume in dB");
zkCVar s_musicVolume("s_musicVolume", "1.0", CVAR_FLOAT | CVAR_ARCHIVE, "music volume (0-1)");
zkCVar s_useOpenAL("s_useOpenAL", "1", CVAR_BOOL | CVAR_ARCHIVE, "use OpenAL audio backend");
zkCVar s_useEAXReverb("s_useEAXReverb", "1", CVAR_BOOL | CVAR_ARCHIVE, "use EAX reverb if available");
zkCVar s_openALEfxDebugMode("s_openALEfxDebugMode", "0", CVAR_INTEGER | CVAR_ARCHIVE,
                            "OpenAL wet/dry debug mode (0=normal, 1=wet-only, 2=dry-only)");
zkCVar s_deviceName("s_deviceName", "", CVAR_ARCHIVE, "OpenAL device name override");
zkCVar s_device("s_device", "-1", CVAR_INTEGER | CVAR_ARCHIVE,
                "Which audio device to use (listDevices to list, -1 for default)");
zkCVar s_debugHardware("s_debugHardware", "0", CVAR_BOOL, "Print a message any time a hardware voice changes");
zkCVar s_warnOnMissingSamples("s_warnOnMissingSamples", "0", CVAR_BOOL | CVAR_ARCHIVE,
                              "warn when falling back to default sound samples");
zkCVar s_playDefaultSound("s_playDefaultSound", "1", CVAR_BOOL, "play a beep for missing sounds");
zkCVar s_maxSamples("s_maxSamples", "5", CVAR_INTEGER, "max samples to load per shader");
// The ceiling named in the text is not passed as a maximum, so code that reads this value has to
// apply it.
zkCVar s_maxEmitterChannels("s_maxEmitterChannels", "48", CVAR_INTEGER,
                            "Can be set lower than the absolute max of MAX_HARDWARE_VOICES");
// The four cushion settings belong together and are not archived. At the default rate of 60 dB per
// second, moving from 0 to the limit of -30 dB takes half a second.
zkCVar s_cushionFadeChannels("s_cushionFadeChannels", "2", CVAR_INTEGER,
                             "Ramp currentCushionDB so this many emitter channels should be silent");
zkCVar s_cushionFadeRate("s_cushionFadeRate", "60", CVAR_FLOAT, "DB / second change to currentCushionDB");
zkCVar s_cushionFadeLimit("s_cushionFadeLimit", "-30", CVAR_FLOAT, "Never cushion fade beyond this level");
// Relative to the limit, not an absolute level: with the defaults the ramp starts at -30 + 10 =
// -20 dB, so changing the limit moves it too.
zkCVar s_cushionFadeOver("s_cushionFadeOver", "10", CVAR_FLOAT,
                         "DB above s_cushionFadeLimit to start ramp to silence");
// Whole milliseconds, unlike the seconds that FadeSound takes.
zkCVar s_unpauseFadeInTime("s_unpauseFadeInTime", "250", CVAR_INTEGER,
                           "When unpausing a sound world, milliseconds to fade sounds in over");
zkCVar s_doorDistanceAdd("s_doorDistanceAdd", "150", CVAR_FLOAT,
                         "reduce sound volume with this distance when going through a door");
zkCVar s_useOcclusion("s_useOcclusion", "1", CVAR_BOOL, "Attenuate sounds based on walls");
zkCVar s_lockListener("s_lockListener", "0", CVAR_BOOL, "lock listener updates");
zkCVar s_singleEmitter("s_singleEmitter", "0", CVAR_INTEGER, "mute all sounds but this emitter");
zkCVar s_constantAmplitude("s_constantAmplitude", "-1", CVAR_FLOAT, "");
zkCVar s_centerFractionVO("s_centerFractionVO", "0.75", CVAR_FLOAT,
                          "Portion of VO sounds routed to the center channel");
// Emitters also print overrides, parameter changes, fades and the reason a start was refused.
zkCVar s_showStartSound("s_showStartSound", "0", CVAR_BOOL, "print a message every time a sound starts/stops");
zkCVar s_showVoices("s_showVoices", "0", CVAR_BOOL, "show active voices");
// The languages are offered, not enforced: the language table resets an
// unknown one itself, and an empty one means "no language folder".
zkCVar sys_lang("sys_lang", "english", CVAR_SYSTEM | CVAR_ARCHIVE, "", CompleteLanguageNames);
zkCVar preLoad_Samples("preLoad_Samples", "1", CVAR_SYSTEM | CVAR_BOOL, "preload samples during beginlevelload");
// Neither a range nor a value list is passed, so numbers other than 2 and 6 are not ruled out
// here.
zkCVar s_numberOfSpeakers("s_numberOfSpeakers", "6", CVAR_INTEGER | CVAR_ARCHIVE, "number of speakers (2 or 6)");
zkCVar s_speakerFraction("s_speakerFraction", "0.5", CVAR_FLOAT | CVAR_ARCHIVE, "center channel mix fraction");
zkCVar s_subFraction("s_subFraction", "0.5", CVAR_FLOAT | CVAR_ARCHIVE,
                     "Amount of each sound to send to the LFE channel");
zkCVar s_useCompression("s_useCompression", "1", CVAR_BOOL, "Use compressed sound files (mp3/xma)");
// The last arguments are the minimum, the maximum and the completion list; a new mode needs both
// the maximum and the list extended.
zkCVar s_drawSounds("s_drawSounds", "0", CVAR_INTEGER, "", 0.0f, 2.0f, StringListArgCompletion<drawSoundsValues>);
zkCVar s_showLevelMeter("s_showLevelMeter", "0", CVAR_BOOL | CVAR_ARCHIVE, "Show VU meter");
zkCVar s_meterTopTime("s_meterTopTime", "1000", CVAR_INTEGER | CVAR_ARCHIVE,
                      "How long (in milliseconds) peaks are displayed on the VU meter");
// Four numbers in one string, hence no numeric type flag: x 100, y 100, width 20, height 200.
zkCVar s_meterPosition("s_meterPosition", "100 100 20 200", CVAR_ARCHIVE, "VU meter location (x y w h)");
zkCVar s_showPerfData("s_showPerfData", "0", CVAR_BOOL, "Show XAudio2 Performance data");
zkCVar s_skipHardwareSets("s_skipHardwareSets", "0", CVAR_BOOL, "Do all calculation, but skip XA2 calls");
