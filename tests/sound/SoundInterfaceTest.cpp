/*
 * Pins the virtual table layout of zkSoundSystem by comparing the index of each listed method,
 * taken from its member pointer, with a fixed slot number. The slots run from 1 to 36 without a
 * gap, so a method that is added, removed or moved among them shows up as a mismatch.
 */
#include "sound/SoundSystem.h"
#include "tests/support/VtableIndex.h"

namespace {

// The game module calls the sound system by slot, empty slots included.
TEST(SoundInterface, SlotsKeepTheirOrder) {
    // The slot numbers are the contract and the class has to follow them. A virtual method
    // inserted between Frame (7) and SetMuteMusic (8) would shift every later one, and the rows
    // for slots 8 to 36 would all fail.
    const struct {
        int index;
        int slot;
    } slots[] = {
        {VtableIndex(&zkSoundSystem::Init), 1},
        {VtableIndex(&zkSoundSystem::Shutdown), 2},
        {VtableIndex(&zkSoundSystem::AllocSoundWorld), 3},
        {VtableIndex(&zkSoundSystem::FreeSoundWorld), 4},
        {VtableIndex(&zkSoundSystem::SetPlayingSoundWorld), 5},
        {VtableIndex(&zkSoundSystem::GetPlayingSoundWorld), 6},
        {VtableIndex(&zkSoundSystem::Frame), 7},
        {VtableIndex(&zkSoundSystem::SetMuteMusic), 8},
        {VtableIndex(&zkSoundSystem::SetMute), 9},
        {VtableIndex(&zkSoundSystem::SetSecondaryMute), 10},
        {VtableIndex(&zkSoundSystem::IsSecondaryMuted), 11},
        {VtableIndex(&zkSoundSystem::IsMuted), 12},
        {VtableIndex(&zkSoundSystem::IsAnyMute), 13},
        {VtableIndex(&zkSoundSystem::TouchAllEmitters), 14},
        {VtableIndex(&zkSoundSystem::StopAllSoundsInWorld), 15},
        {VtableIndex(&zkSoundSystem::ResetWorldsAndSubtitles), 16},
        {VtableIndex(&zkSoundSystem::FillScratchPool), 17},
        {VtableIndex(&zkSoundSystem::ClearScratchPool), 18},
        {VtableIndex(&zkSoundSystem::DefaultZeroQuery19), 19},
        {VtableIndex(&zkSoundSystem::GetOpenALDevice), 20},
        {VtableIndex(&zkSoundSystem::IsEFXAvailable), 21},
        {VtableIndex(&zkSoundSystem::ImageForTime), 22},
        {VtableIndex(&zkSoundSystem::BeginLevelLoad), 23},
        {VtableIndex(&zkSoundSystem::EndLevelLoad), 24},
        {VtableIndex(&zkSoundSystem::EmptyHook25), 25},
        {VtableIndex(&zkSoundSystem::FindOrAddNamedTable), 26},
        {VtableIndex(&zkSoundSystem::BuildNamedTable), 27},
        {VtableIndex(&zkSoundSystem::FindTableSubEntry), 28},
        {VtableIndex(&zkSoundSystem::GetNamedTableEntry), 29},
        {VtableIndex(&zkSoundSystem::GetSoundWorldById), 30},
        {VtableIndex(&zkSoundSystem::AllocSoundEmitterInWorld), 31},
        {VtableIndex(&zkSoundSystem::EmptyHook32), 32},
        {VtableIndex(&zkSoundSystem::EmptyHook33), 33},
        {VtableIndex(&zkSoundSystem::WriteSoundWorldToSaveGame), 34},
        {VtableIndex(&zkSoundSystem::ReadSoundWorldFromSaveGame), 35},
        {VtableIndex(&zkSoundSystem::DefaultZeroValue36), 36},
    };
    // Slot numbers are converted before the comparison, because a slot need not equal the compiled
    // table index. EXPECT lets the loop go on after a mismatch, so the lowest slot reported shows
    // where the order first breaks.
    for (const auto& s : slots) {
        EXPECT_EQ(s.index, TableIndexOfSlot(s.slot)) << "slot " << s.slot;
    }
}

}  // namespace
