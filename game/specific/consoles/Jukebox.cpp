/*
 * Plays numbered songs on the jukebox itself or on its target speakers and moves on by itself.
 * PlayCurrentTrack stops the old music, starts the song, sets the volume and posts EV_WqTrackover
 * for its end; Event_TrackOver picks the next track and calls it again, which keeps the music
 * going until StopAllMusic cancels the event. GUI words and script events change the same track
 * and volume members, and UpdateGui copies these to the first GUI. While THINK_DEVICE is set,
 * Think feeds the amplitude meter.
 */
#include "game/specific/consoles/Jukebox.h"

#include <algorithm>
#include <cstdio>

#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "sound/SoundEmitter.h"
#include "ui/UserInterface.h"

// EV_WqTrackover is posted by the jukebox to itself; the other rows let scripts do what the GUI
// words do.
ZK_CLASS_DECLARATION(wqConsole, wqJukeBox)
    ZK_EVENT(EV_WqSetNumTracks, wqJukeBox::Event_SetNumTracks)
    ZK_EVENT(EV_WqSetTrack, wqJukeBox::Event_SetTrack)
    ZK_EVENT(EV_WqPlaySelected, wqJukeBox::Event_PlaySelected)
    ZK_EVENT(EV_WqTrackover, wqJukeBox::Event_TrackOver)
    ZK_EVENT(EV_WqSetvolume, wqJukeBox::Event_SetVolume)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSound, wqJukeBoxSpeaker)
ZK_END_CLASS

namespace {

// "snd_song<track>".
zkStr SongKey(int track) {
    // Wide enough for any int: 8 characters of prefix, up to 11 for the number and the closing
    // zero make 20.
    char key[32];
    std::snprintf(key, sizeof(key), "snd_song%d", track);
    return key;
}

// The volume within 0..1; a value that is not a number is silence.
float UnitVolume(float volume) { return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; }
}  // namespace

void wqJukeBox::Spawn() {
    extraEntities.SetGranularity(LIST_DEFAULT_GRANULARITY);
    track = 1;
    amplitudeSlot = 0;
    numTracks = spawnArgs.GetInt("numtracks", "1");
    // Goes through the same limit as later changes, so the member lies within 0..1 from the start.
    volume = UnitVolume(spawnArgs.GetFloat("volume", "0"));
    UpdateGui();
}

// Decides where a song starts and where the volume goes, so both must ask the same question. With
// OpenAL on, the jukebox plays the song itself even if it has targets.
bool wqJukeBox::PlaysOnSpeakers() const {
    return targets.Num() > 0 && !cvarSystem->GetBool("s_useOpenAL");
}

// --- play ---

void wqJukeBox::PlayCurrentTrack() {
    const zkStr key = SongKey(track);
    const zkSoundShader* shader = declManager->FindSoundShader(spawnArgs.GetString(key.c_str(), ""), true);
    // Comes before the start because it silences the very channel the new song is about to use.
    StopAllMusic();
    // Stays 0 if no speaker is left to report a length; the next track then follows after the
    // pause alone. With several speakers, the last one to write it decides.
    int length = 0;
    if (shader != nullptr && PlaysOnSpeakers()) {
        for (int i = 0; i < targets.Num(); i++) {
            if (zkEntity* speaker = gameLocal.EntityForHandle(targets[i]); speaker != nullptr) {
                speaker->StartSoundShader(shader, SONG_CHANNEL, 0, true, &length);
            }
        }
    } else {
        StartSound(key.c_str(), SONG_CHANNEL, 0, true, &length);
    }
    // Set after the start, so that the song now in the channel gets the stored volume.
    ApplyVolume();
    CancelEvents(&EV_WqTrackover);
    PostEventMS(&EV_WqTrackover, length + NEXT_TRACK_PAUSE_MS);
}

// Stops the jukebox and the targets without asking PlaysOnSpeakers, so music is also silenced when
// the sound setting changed since it began. Cancelling the event keeps a stopped jukebox from
// starting the next track.
void wqJukeBox::StopAllMusic() {
    CancelEvents(&EV_WqTrackover);
    ClearAmplitudes();
    StopSound(SONG_CHANNEL, true);
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* speaker = gameLocal.EntityForHandle(targets[i]); speaker != nullptr) {
            speaker->StopSound(SONG_CHANNEL, true);
        }
    }
}

void wqJukeBox::ApplyVolume() {
    if (!PlaysOnSpeakers()) {
        SetSoundVolume(volume, SONG_CHANNEL);
        return;
    }
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* speaker = gameLocal.EntityForHandle(targets[i]); speaker != nullptr) {
            speaker->SetSoundVolume(volume, SONG_CHANNEL);
        }
    }
}

void wqJukeBox::SetVolume(float newVolume) {
    volume = UnitVolume(newVolume);
    ApplyVolume();
}

// --- GUI ---

void wqJukeBox::UpdateGui() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    gui->SetStateInt("track", track);
    gui->SetStateFloat("volume", volume);
}

// Empties the meter and its history, so the GUI does not keep showing the last levels after the
// music stops. The slot is left where it is, as the ring may go on from any place.
void wqJukeBox::ClearAmplitudes() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    gui->SetStateFloat("amplitude", 0.0f);
    for (int slot = 0; slot < AMPLITUDE_RING; slot++) {
        char name[32];
        std::snprintf(name, sizeof(name), "amplitude%d", slot);
        gui->SetStateFloat(name, 0.0f);
    }
    gui->StateChanged(gameLocal.time, false);
}

float wqJukeBox::CurrentAmplitude() const {
    zkSoundEmitter* own = GetSoundEmitter();
    float amplitude = 0.0f;
    // Its own sound comes first; otherwise the first target stands for all speakers, provided it
    // is a wqSound, the type the cast below needs.
    if (own != nullptr && own->CurrentlyPlaying(SOUND_CHANNEL_ANY)) {
        amplitude = own->CurrentAmplitude();
    } else if (targets.Num() > 0) {
        const zkEntity* first = gameLocal.EntityForHandle(targets[0]);
        if (first != nullptr && first->IsType(wqSound::Type)) {
            amplitude = static_cast<const wqSound*>(first)->GetChannelAmplitude(SONG_CHANNEL);
        }
    }
    return std::clamp(amplitude, 0.0f, 1.0f);
}

void wqJukeBox::UpdateMeter() {
    const float amplitude = CurrentAmplitude();
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->SetStateFloat("amplitude", amplitude);
        // The slot moves on before the write, so amplitudeSlot names the newest sample. After slot
        // AMPLITUDE_RING - 1 it returns to 0 and overwrites the oldest.
        amplitudeSlot = (amplitudeSlot + 1) % AMPLITUDE_RING;
        char name[32];
        std::snprintf(name, sizeof(name), "amplitude%d", amplitudeSlot);
        gui->SetStateFloat(name, amplitude);
        gui->StateChanged(gameLocal.time, false);
    }
    if (zkUserInterface* second = renderEntity.gui[1]; second != nullptr) {
        second->SetStateFloat("amplitude", amplitude);
    }
}

void wqJukeBox::Think() {
    wqConsole::Think();
    if ((thinkFlags & THINK_DEVICE) != 0) {
        UpdateMeter();
    }
}

void wqJukeBox::GuiActivated(zkEntity* activator) {
    (void)activator;
    // Starts the meter, not the music; with nothing playing it shows 0.
    BecomeActive(THINK_DEVICE);
}

bool wqJukeBox::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    // The GUI is refreshed after a word that was taken; an unknown one leaves it as it was.
    if (!ApplyNextWord(src, [this](const zkStr& word) { return ApplyCommand(word.c_str()); })) {
        return false;
    }
    UpdateGui();
    return true;
}

// The track words just move the selection and stop at the ends of the list; playing it takes
// "selecttrack".
bool wqJukeBox::ApplyCommand(const char* word) {
    // A script may set any track count and so any track: the steps are taken wide, so none wraps round.
    if (zkStr::CompareNoCase(word, "prevtrack") == 0) {
        // The upper bound is at least 1 because std::clamp needs its bounds in order. If a script
        // cut the count to 3 while track was 9, the step to 8 lands on 3.
        track = static_cast<int>(std::clamp(1LL * track - 1, 1LL, 1LL * std::max(numTracks, 1)));
    } else if (zkStr::CompareNoCase(word, "nexttrack") == 0) {
        track = static_cast<int>(std::min(1LL * track + 1, 1LL * numTracks));
    } else if (zkStr::CompareNoCase(word, "selecttrack") == 0) {
        BecomeActive(THINK_DEVICE);
        PlayCurrentTrack();
    } else if (zkStr::CompareNoCase(word, "turnoff") == 0) {
        StopAllMusic();
        // Ends the meter updates; the zeros StopAllMusic wrote stay on the GUI.
        BecomeInactive(THINK_DEVICE);
    } else if (zkStr::CompareNoCase(word, "turnon") == 0) {
        BecomeActive(THINK_DEVICE);
    } else if (zkStr::CompareNoCase(word, "volumeup") == 0) {
        SetVolume(volume + VOLUME_STEP);
    } else if (zkStr::CompareNoCase(word, "volumedown") == 0) {
        // A step past either end is caught in SetVolume, so repeated presses rest at 0 or 1.
        SetVolume(volume - VOLUME_STEP);
    } else {
        return false;
    }
    return true;
}

// --- events ---

void wqJukeBox::Event_SetNumTracks(int count) { numTracks = count; }

void wqJukeBox::Event_SetTrack(int newTrack) {
    // With 3 tracks, 7 becomes 3 and -2 becomes 1. A song already playing goes on; the new track
    // is heard from the next PlayCurrentTrack.
    track = newTrack > 0 ? std::min(numTracks, newTrack) : 1;
    UpdateGui();
}

void wqJukeBox::Event_PlaySelected() {
    PlayCurrentTrack();
    BecomeActive(THINK_DEVICE);
    UpdateGui();
}

void wqJukeBox::Event_TrackOver() {
    // Wraps round, unlike "nexttrack": after track 5 of 5 comes 1. The compare is >= so that a
    // track left above a lowered count also returns to 1.
    track = track >= numTracks ? 1 : track + 1;
    PlayCurrentTrack();
    UpdateGui();
}

void wqJukeBox::Event_SetVolume(float newVolume) {
    SetVolume(newVolume);
    UpdateGui();
}

// --- save and restore ---

void wqJukeBox::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(volume);
    savefile->WriteInt(track);
    savefile->WriteInt(numTracks);
    savefile->WriteInt(amplitudeSlot);
    savefile->WriteInt(extraEntities.Num());
    for (int i = 0; i < extraEntities.Num(); i++) {
        savefile->WriteObject(extraEntities[i]);
    }
}

void wqJukeBox::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(volume);
    // Every way of setting the volume keeps it within 0..1; a saved one outside (or not a number) would reach the
    // speakers as it is and stay there, as the volume steps clamp from it.
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        savefile->Error("wqJukeBox::Restore: volume %g outside 0..1", volume);
    }
    savefile->ReadInt(track);
    savefile->ReadInt(numTracks);
    savefile->ReadInt(amplitudeSlot);
    // The slot becomes part of a GUI variable name, so it must lie within the ring that
    // ClearAmplitudes empties.
    if (amplitudeSlot < 0 || amplitudeSlot >= AMPLITUDE_RING) {
        savefile->Error("wqJukeBox::Restore: amplitude slot %d out of range", amplitudeSlot);
    }
    int count = 0;
    savefile->ReadInt(count);
    // Checked before the loop, which would otherwise read as many objects as a damaged number asks
    // for.
    if (count < 0 || count > MAX_GENTITIES) {
        savefile->Error("wqJukeBox::Restore: %d extra entities", count);
    }
    extraEntities.Clear();
    for (int i = 0; i < count; i++) {
        zkEntity* ent = nullptr;
        savefile->ReadObject(ent);
        extraEntities.Append(ent);
    }
    // Hands the restored volume back to the sound channel, since reading the member alone does not
    // reach it.
    ApplyVolume();
}
