#ifndef ENGINE_SESSION_SAVECHECK_H
#define ENGINE_SESSION_SAVECHECK_H

// What a save must pass before the running game is given up for it. A save
// of the checked version ends in a trailer: a tag and the CRC-32 of every
// byte before it, so damage anywhere in the game's own state (which only the
// game can read, and only once the running game is gone) is found up front,
// and a save cut short misses it. Saves of earlier versions have no trailer:
// they still load, checked by their header alone.

#include <string>

#include "baselib/file/File.h"

class zkSaveCheck {
public:
    static constexpr int TRAILER_SIZE = 8;

    // The trailer for a save's bytes: the tag, then their CRC-32 little-endian.
    static std::string Trailer(const char* data, int length);
    // The trailer for a CRC-32 already taken.
    static std::string TrailerForSum(unsigned int sum);
    // Why the save's bytes cannot be loaded; empty when nothing is found wrong.
    // The header (game name, version, map name, the client slots'
    // dictionaries) must read whole inside the file, a trailer, where there
    // is one, must match the bytes before it, and a save of the checked
    // version must have one.
    static std::string Damage(const char* data, int length, int clientSlots, int checkedVersion);

private:
    static bool HasTrailer(const char* data, int length);
    static unsigned int Checksum(const char* data, int length);
    // The reason the header does not read whole; empty when it does.
    static std::string HeaderDamage(const char* data, int length, int clientSlots, int& version);
};

// Passes every write on to the save file and keeps the CRC-32 of what went
// through, so the save is written through as it is made (as "g_flushSave"
// asks) and its trailer still covers every byte.
class zkChecksummedFile : public zkFile {
public:
    explicit zkChecksummedFile(zkFile* file) : file(file) {}

    const char* GetName() override { return file->GetName(); }
    const char* GetFullPath() override { return file->GetFullPath(); }
    int Write(const void* buffer, int length) override;
    int Length() override { return file->Length(); }
    int Tell() override { return file->Tell(); }
    void ForceFlush() override { file->ForceFlush(); }
    void Flush() override { file->Flush(); }
    // Writes the trailer for everything written so far.
    void WriteTrailer();

private:
    zkFile* file;
    unsigned long sum = 0;  // the CRC-32 of nothing
};

#endif
