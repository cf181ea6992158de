#ifndef TESTS_GAME_SPECIFIC_RECORDINGSOUND_H
#define TESTS_GAME_SPECIFIC_RECORDINGSOUND_H

// Emitters that note what they are asked: each start as
// "<shader>@<channel>/<flags>", each stop by channel, each volume change in
// decibels. A channel plays from its start until it is stopped (channel 0
// asks whether anything plays); a start reports the length the sound world
// gives the shader, else the world's default length.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "sound/SoundEmitter.h"
#include "tests/game/support/GameFakes.h"
#include "tests/support/NullSoundEmitter.h"

class RecordingEmitter : public zkNullSoundEmitter {
public:
    explicit RecordingEmitter(const std::map<std::string, int>& lengths, int defaultLength)
        : lengths(lengths), defaultLength(defaultLength) {}

    std::vector<std::string> starts;
    std::vector<int> stops;
    std::vector<float> volumesDB;
    std::vector<int> playingChannels;
    float amplitude = 0.0f;                   // of everything the emitter plays
    std::map<int, float> channelAmplitudes;  // of one channel, where set (else the whole amplitude)
    bool freed = false;

    void Free(bool) override { freed = true; }
    int StartSound(const zkSoundShader* shader, int channel, float, int flags, bool) override {
        const std::string name = reinterpret_cast<const zkDecl*>(shader)->GetName();
        starts.push_back(name + "@" + std::to_string(channel) + "/" + std::to_string(flags));
        playingChannels.push_back(channel);
        auto found = lengths.find(name);
        return found != lengths.end() ? found->second : defaultLength;
    }
    void ModifySoundFields(const zkSoundShader*, int, const soundParmsOverride_t* fields) override {
        volumesDB.push_back(fields->parms.volume);
    }
    void StopSound(int channel) override {
        stops.push_back(channel);
        std::erase(playingChannels, channel);
    }
    float CurrentAmplitude() override { return amplitude; }
    float CurrentChannelAmplitude(int channel) override {
        auto found = channelAmplitudes.find(channel);
        return found != channelAmplitudes.end() ? found->second : amplitude;
    }
    bool CurrentlyPlaying(int channel) override {
        return channel == 0 ? !playingChannels.empty()
                            : std::find(playingChannels.begin(), playingChannels.end(), channel) !=
                                  playingChannels.end();
    }

private:
    const std::map<std::string, int>& lengths;
    int defaultLength;
};

class RecordingSoundWorld : public FakeSoundWorld {
public:
    std::vector<std::unique_ptr<RecordingEmitter>> emitters;
    std::map<std::string, int> lengths;  // ms by shader name
    int soundLength = 0;                 // ms of every other shader

    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<RecordingEmitter>(lengths, soundLength));
        return emitters.back().get();
    }
};

#endif
