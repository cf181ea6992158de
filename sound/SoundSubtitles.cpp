// The subtitle lines on screen: which line of a playing sound is due, when
// it goes, and handing the texts to the session's display only when the
// list changed.

#include "baselib/core/TimeUnits.h"
#include "sound/SoundCVars.h"
#include "sound/SoundEmitterLocal.h"
#include "sound/SoundShader.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"

// Adds at most one line per call, the one due now, and returns true only when it did. Delays have
// to rise from line to line, because the search stops at the first line still ahead. With delays 0
// and 2.5, a 6000 ms lead-in and 3 seconds elapsed, the first line is passed over (3 > 2.5) and
// the second is added, to end at startTime + 6000.
bool zkSoundSystemLocal::AddSubtitlesFor(int tableIndex, int startTime, bool looping, int leadinLengthMs) {
    const subtitleTable_t* table = GetNamedTableEntry(tableIndex);
    if (table == nullptr || table->lines.empty() || startTime < 0 || looping) {
        return false;
    }
    const double elapsed = static_cast<double>(PlayingClock() - startTime) / MS_PER_SECOND;
    const double length = static_cast<double>(leadinLengthMs) / MS_PER_SECOND;
    const std::vector<subtitleLine_t>& lines = table->lines;
    for (size_t i = 0; i < lines.size(); i++) {
        const subtitleLine_t& line = lines[i];
        const subtitleLine_t* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
        if (elapsed < line.delay) {
            return false;
        }
        if (elapsed > line.delay) {
            if (next != nullptr && elapsed > next->delay) {
                continue;
            }
            if (next == nullptr && elapsed > length) {
                return false;
            }
        }
        bool shown = false;
        // Lines are compared by address, so a sound playing on several channels shows each of its
        // lines once.
        for (const activeSubtitle_t& active : activeSubtitles) {
            shown = shown || active.line == &line;
        }
        if (shown) {
            continue;
        }
        // A line leaves when its successor is due; the last one stays until the lead-in ends.
        const int endTime = next != nullptr ? ClockAfter(startTime, SecondsToClockMs(next->delay))
                                            : startTime + leadinLengthMs;
        activeSubtitles.push_back({tableIndex, line.lineNumber, &line, endTime});
        subtitlesChanged = true;
        return true;
    }
    return false;
}

// Only a channel with a lead-in sample gets subtitles, since that sample's length times the last
// line.
bool zkSoundSystemLocal::AddSubtitlesForChannel(const zkEmitterChannel& channel) {
    if (channel.shader == nullptr || channel.leadin == nullptr || channel.parms.subtitleIndex < 0) {
        return false;
    }
    return AddSubtitlesFor(channel.parms.subtitleIndex, channel.startTime, channel.HasLoopFlag(),
                           channel.leadin->LengthMs());
}

// Needs a playing world; Frame checks for one before calling.
void zkSoundSystemLocal::AddPlayingWorldSubtitles() {
    // The world's own local emitter (index 0) plays menu and interface sounds.
    for (int i = 1; i < playingWorld->NumEmitters(); i++) {
        const zkSoundEmitterLocal* emitter = playingWorld->EmitterAt(i);
        for (int c = 0; c < emitter->NumChannels(); c++) {
            const zkEmitterChannel* channel = emitter->Channel(c);
            if (channel->level > SOUND_SILENT_DB) {
                AddSubtitlesForChannel(*channel);
            }
        }
    }
}

void zkSoundSystemLocal::ClearActiveSubtitles() {
    // The flag is raised only if there was something to clear. Frame calls this on every pass
    // without subtitles, and the display would otherwise be cleared each time.
    if (!activeSubtitles.empty() || !publishedTexts.empty()) {
        activeSubtitles = {};
        publishedTexts = {};
        subtitlesChanged = true;
    }
}

bool zkSoundSystemLocal::RebuildSubtitleTexts() {
    if (!subtitlesChanged) {
        return false;
    }
    publishedTexts.clear();
    for (const activeSubtitle_t& active : activeSubtitles) {
        // These point into the tables' lines, so they must be rebuilt whenever a line moves;
        // RepointActiveSubtitles raises the flag for that.
        publishedTexts.push_back(&active.line->text);
    }
    subtitlesChanged = false;
    return true;
}

// The display is called only after a change and receives copies of the texts. An emptied list, or
// subtitles switched off, clears it instead.
void zkSoundSystemLocal::PublishSubtitles() {
    if (!RebuildSubtitleTexts()) {
        return;
    }
    if (g_subtitles.GetBool() && !publishedTexts.empty()) {
        if (subtitleDisplay != nullptr) {
            std::vector<zkStr> texts;
            for (const zkStr* text : publishedTexts) {
                texts.push_back(*text);
            }
            subtitleDisplay->ShowSubtitles(texts);
        }
        return;
    }
    ClearSubtitleDisplay();
}

void zkSoundSystemLocal::ClearSubtitleDisplay() {
    if (subtitleDisplay != nullptr) {
        subtitleDisplay->ClearSubtitles();
    }
}
