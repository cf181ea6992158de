#ifndef GAME_ENGINEACCESS_H
#define GAME_ENGINEACCESS_H

// Calls into engine objects whose classes are defined in the engine. Their
// type information stays inside the engine (each deliverable exports
// nothing but its entry point), so the sanitizer's run-time type check
// cannot see it from the module; these few accessors go without that check
// and rely on the shared layouts and slot orders the interfaces fix.

class zkAASFile;
class zkDecl;
class zkDict;
struct aasFileParams_t;

// The key/value pairs of an entity or map definition.
const zkDict& EntityDefDict(const zkDecl* decl);
// The sound files of a sound shader and whether it drives screen shakes (or jaw flaps).
int SoundShaderSoundCount(const zkDecl* shader);
const char* SoundShaderSoundName(const zkDecl* shader, int index);
bool SoundShaderShakes(const zkDecl* shader);
// The settings of a loaded navigation file.
const aasFileParams_t* AASFileSettings(const zkAASFile* file);
// Mutes or unmutes the sound system when there is one.
void SetSoundMuted(bool muted);
// The render system's screen size, 0 by 0 without a render system.
void GetScreenSize(int& width, int& height);

#endif
