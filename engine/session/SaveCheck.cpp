/*
 * Judges a save's bytes before they are loaded and produces the trailer that makes this possible.
 * On writing, the file wrapper sums the bytes as they pass and appends the tag and sum at the end.
 * On checking, the trailer is split off and compared first, then a bounded reader walks the
 * header, and last the version decides whether a missing trailer counts as damage. The result is a
 * reason to show, or an empty string.
 */
#include "engine/session/SaveCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "baselib/containers/Dict.h"

namespace {

constexpr char TRAILER_TAG[4] = {'V', 's', 'u', 'm'};
constexpr int WORD_SIZE = 4;

// Reads the save's header fields in the order the session writes them,
// telling the first that runs past the end or holds what no save writes.
class HeaderReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    HeaderReader(const char* data, int length) : data(data), length(length) {}

    bool Word(int32_t& value) {
        // Offset never passes length, so the subtraction gives the bytes left and cannot overflow
        // as adding to offset could.
        if (length - offset < WORD_SIZE) {
            return false;
        }
        // Read as unsigned, since a negative char such as 0xF0 would widen to 0xFFFFFFF0 and spoil
        // the higher bytes.
        const auto* bytes = reinterpret_cast<const unsigned char*>(data + offset);
        value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
        offset += WORD_SIZE;
        return true;
    }
    // A length-prefixed name of printable characters.
    bool Name() {
        int32_t size = 0;
        if (!Word(size) || size < 0 || size > length - offset) {
            return false;
        }
        for (int i = 0; i < size; i++) {
            // The cast lets bytes from 128 up pass, as accented letters need; only control codes
            // below the space fail.
            if (static_cast<unsigned char>(data[offset + i]) < ' ') {
                return false;
            }
        }
        offset += size;
        return true;
    }
    // A dictionary's text: ended by its 0 byte within the longest text a dictionary writes.
    bool Text() {
        // The bound is inclusive to leave room for the 0 byte after a text of the greatest length.
        for (int i = 0; i <= zkDict::MAX_RECORD_TEXT && offset + i < length; i++) {
            if (data[offset + i] == '\0') {
                offset += i + 1;
                return true;
            }
        }
        return false;
    }
    bool Dictionary() {
        int32_t count = 0;
        if (!Word(count) || count < 0) {
            return false;
        }
        // A huge count cannot run on for long: every pair takes at least two bytes, so the loop
        // fails once the data is used up.
        for (int32_t i = 0; i < count; i++) {
            if (!Text() || !Text()) {
                return false;
            }
        }
        return true;
    }

private:
    const char* data;
    int length;
    int offset = 0;
};

}  // namespace

unsigned int zkSaveCheck::Checksum(const char* data, int length) {
    return static_cast<unsigned int>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data),
                                           static_cast<uInt>(length)));
}

std::string zkSaveCheck::Trailer(const char* data, int length) {
    return TrailerForSum(Checksum(data, length));
}

std::string zkSaveCheck::TrailerForSum(unsigned int sum) {
    std::string trailer(TRAILER_TAG, sizeof(TRAILER_TAG));
    // Lowest byte first on any machine: 0x12345678 is appended as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) {
        trailer += static_cast<char>((sum >> shift) & 0xff);
    }
    return trailer;
}

bool zkSaveCheck::HasTrailer(const char* data, int length) {
    return length >= TRAILER_SIZE && std::memcmp(data + length - TRAILER_SIZE, TRAILER_TAG, sizeof(TRAILER_TAG)) == 0;
}

std::string zkSaveCheck::HeaderDamage(const char* data, int length, int clientSlots, int& version) {
    HeaderReader reader(data, length);
    int32_t word = 0;
    if (!reader.Name()) {
        return "its game name does not read";
    }
    if (!reader.Word(word)) {
        return "it ends inside its version";
    }
    // Set before the rest is checked, so the caller has the version only if reading got this far.
    version = word;
    if (!reader.Name()) {
        return "its map name does not read";
    }
    for (int i = 0; i < clientSlots; i++) {
        if (!reader.Dictionary()) {
            return "the player information of slot " + std::to_string(i) + " does not read";
        }
    }
    return "";
}

std::string zkSaveCheck::Damage(const char* data, int length, int clientSlots, int checkedVersion) {
    const bool trailer = HasTrailer(data, length);
    // The header may use only the bytes before the trailer: a file of 1000 bytes with one has a
    // body of 992.
    const int body = trailer ? length - TRAILER_SIZE : length;
    if (trailer && Trailer(data, body) != std::string(data + body, TRAILER_SIZE)) {
        return "its checksum does not match its contents";
    }
    int version = 0;
    const std::string header = HeaderDamage(data, body, clientSlots, version);
    if (!header.empty()) {
        return header;
    }
    if (!trailer && version == checkedVersion) {
        return "its checksum is missing, so its end is cut off";
    }
    return "";
}

int zkChecksummedFile::Write(const void* buffer, int length) {
    const int written = file->Write(buffer, length);
    if (written > 0) {
        // Sums what was really written, not what was asked for, so a short write still matches the
        // file. Chaining from the previous sum gives the same value as one pass over all the
        // bytes.
        sum = crc32(sum, static_cast<const Bytef*>(buffer), static_cast<uInt>(written));
    }
    return written;
}

void zkChecksummedFile::WriteTrailer() {
    const std::string trailer = zkSaveCheck::TrailerForSum(static_cast<unsigned int>(sum));
    // Goes straight to the file, past the wrapper's own Write, so the trailer is not added to the
    // sum.
    file->Write(trailer.data(), static_cast<int>(trailer.size()));
}
