// Stand-in sound system: plays nothing, and says so once at start when
// sound was asked for (a missing device does not stop a start either). Its cvars are the ones start-up and
// the language table set or read; "s_restart" is executed at the end of a
// first start.

#include "framework/standins/SoundSystemStandin.h"

#include "framework/CVar.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"

namespace {

const char* languageNames[] = {"english", "spanish", "italian", "german", "french", "russian",
                               "polish",  "korean",  "japanese", "chinese", nullptr};

}  // namespace

zkCVar s_noSound("s_noSound", "0", CVAR_SOUND | CVAR_BOOL,
                 "returns NULL for all sounds loaded and does not update the sound rendering");
zkCVar s_numberOfSpeakers("s_numberOfSpeakers", "6", CVAR_SOUND | CVAR_INTEGER | CVAR_ARCHIVE,
                          "number of speakers (2 or 6)");
zkCVar sys_lang("sys_lang", "english", CVAR_SYSTEM | CVAR_ARCHIVE, "", StringListArgCompletion<languageNames>);

namespace {

class zkSoundSystemStandin : public zkSoundSystem {
public:
    void Init() override {
        if (!s_noSound.GetBool()) {
            common->Printf("sound: the sound system is not built yet, nothing will play\n");
        }
        cmdSystem->AddCommand("s_restart", [](const zkCmdArgs&) {}, CMD_FL_SOUND, "restarts the sound system");
    }
    void Shutdown() override { cmdSystem->RemoveCommand("s_restart"); }
    void Frame() override {}
    void SetMute(bool) override {}
};

zkSoundSystemStandin soundSystemStandin;

}  // namespace

zkSoundSystem* soundSystem = &soundSystemStandin;
