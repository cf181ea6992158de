#ifndef TESTS_FUZZ_FUZZGAMESUPPORT_H
#define TESTS_FUZZ_FUZZGAMESUPPORT_H

// The game bound to the test host for fuzzing its network readers: classes
// and events set up once, a small language table the host lends, and each
// input starting on an empty map with fresh network state.

#include <initializer_list>

#include "baselib/text/LangDict.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"

namespace fuzz {

inline zkLangDict& GameLanguage() {
    static zkLangDict language;
    return language;
}

// Texts with and without "%s" to fill, so messages naming them are read through to the end.
inline void StartGame(std::initializer_list<const char*> texts) {
    Start();
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
    for (const char* text : texts) {
        GameLanguage().AddString(text);
    }
}

inline void BeginGameInput() {
    ResetHost();
    TestHost().common.languageDict = &GameLanguage();
    gameLocal.MapClear(true);
    gameLocal.InitNetworkState();
    gameLocal.time = 0;
}

}  // namespace fuzz

#endif
