#ifndef GAME_SPECIFIC_JUKEBOX_H
#define GAME_SPECIFIC_JUKEBOX_H

// A console that plays a numbered list of songs ("snd_song1", "snd_song2",
// ...). Its GUI selects a track, starts and stops play and sets the volume;
// when a song ends the next starts half a second later, wrapping to the
// first. The music plays on its target speakers when it has some and the
// engine's OpenAL path is off, else on the jukebox itself. While running it
// feeds the music's loudness back to its GUIs, with a ring of the last ten
// values for a level meter. Play and the automatic next track run on
// events; the running flag only drives the meter.

#include "game/specific/consoles/Console.h"
#include "game/specific/world/SoundEntity.h"

class wqJukeBox : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqJukeBox)

public:
    static constexpr int SONG_CHANNEL = 1;
    static constexpr int AMPLITUDE_RING = 10;
    static constexpr int NEXT_TRACK_PAUSE_MS = 500;
    static constexpr float VOLUME_STEP = 0.02f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void GuiActivated(zkEntity* activator) override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    int GetTrack() const { return track; }
    int GetNumTracks() const { return numTracks; }
    float GetVolume() const { return volume; }

private:
    // Whether music and volume go to the speakers rather than the jukebox itself.
    bool PlaysOnSpeakers() const;
    // False when the word is not one of the jukebox's commands.
    bool ApplyCommand(const char* word);
    void PlayCurrentTrack();
    void StopAllMusic();
    void ApplyVolume();
    void SetVolume(float newVolume);
    void ClearAmplitudes();
    float CurrentAmplitude() const;
    void UpdateMeter();
    void UpdateGui();

    void Event_SetNumTracks(int count);
    void Event_SetTrack(int newTrack);
    void Event_PlaySelected();
    void Event_TrackOver();
    void Event_SetVolume(float newVolume);

    float volume = 0.0f;
    int track = 1;
    int numTracks = 1;
    int amplitudeSlot = 0;
    zkList<zkEntity*> extraEntities;  // never filled; kept for the save format
};

// A speaker of the jukebox: a sound entity with a class of its own.
class wqJukeBoxSpeaker : public wqSound {
    ZK_CLASS_PROTOTYPE(wqJukeBoxSpeaker)
};

#endif
