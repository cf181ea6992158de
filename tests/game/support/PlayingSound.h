#ifndef TESTS_GAME_SUPPORT_PLAYINGSOUND_H
#define TESTS_GAME_SUPPORT_PLAYINGSOUND_H

// Sounds that play: emitters that know whether they are playing (a start
// plays for the world's sound length until stopped, or until a test says
// otherwise), a sound world that hands them out and keeps them, and sound
// shaders found by name for the names a test lists.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/support/GameFakes.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/support/NullSoundEmitter.h"

class PlayingEmitter : public zkNullSoundEmitter {
public:
    bool playing = false;
    int length = 0;
    int starts = 0;
    int stops = 0;

    int StartSound(const zkSoundShader*, int, float, int, bool) override {
        starts++;
        playing = true;
        return length;
    }
    void StopSound(int) override {
        stops++;
        playing = false;
    }
    bool CurrentlyPlaying(int) override { return playing; }
};

class PlayingSoundWorld : public FakeSoundWorld {
public:
    std::vector<std::unique_ptr<PlayingEmitter>> emitters;
    int soundLength = 0;

    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<PlayingEmitter>());
        emitters.back()->length = soundLength;
        return emitters.back().get();
    }
};

class SoundShaderDecls : public FakeDeclManager {
public:
    std::vector<std::string> existing;

    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        if (std::find(existing.begin(), existing.end(), name) == existing.end()) {
            return nullptr;
        }
        auto& decl = made[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(made.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }

private:
    std::map<std::string, std::unique_ptr<NamedDecl>> made;
};

#endif
