/*
 * Turns a list of members into zip bytes in memory and can write them to disk. Callers queue
 * members with Add, adjust their fields, then call Build or Save. Build emits the local records
 * first, remembering each offset and payload, then the central directory from those same values,
 * then the end record. An override changes just the header field it names: later bytes and offsets
 * still follow the real data. TempFolder gives such files a place on disk for one scope.
 */
#ifndef TESTS_FRAMEWORK_FILES_ZIPWRITER_H
#define TESTS_FRAMEWORK_FILES_ZIPWRITER_H

// A zip writer for tests and benchmarks that controls every byte: method,
// flags, CRCs and sizes (local and central separately), extra fields,
// comments, a stub in front of the archive, data descriptors and damaged
// records. Deflated data is zlib's raw deflate.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace zkTestZip {

constexpr uint16_t STORED = 0;
constexpr uint16_t DEFLATED = 8;

inline uint32_t Crc32(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Negative window bits make zlib emit bare deflate data without its own header and trailer, which
// is the form zip members hold. The buffer is sized with deflateBound, so one Z_FINISH call can
// consume the whole input; the string is then cut to the bytes really produced.
inline std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream stream = {};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Member {
    std::string name;
    std::string data;
    uint16_t method = DEFLATED;
    uint16_t flags = 0;
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
    int level = Z_DEFAULT_COMPRESSION;
    // Bit 3 set, zeros in the local header, a data descriptor after the data.
    bool dataDescriptor = false;
    // Replacements for what the writer would compute; unset means "correct".
    std::optional<std::string> payload;  // the bytes stored as member data
    // Local and central values are separate so that a test can make the two records of one member
    // disagree, for example a wrong localCrc beside a correct central one.
    std::optional<uint32_t> localSignature;
    std::optional<uint16_t> localMethod;
    std::optional<uint16_t> localNameLength;
    std::optional<uint32_t> localCrc, centralCrc;
    std::optional<uint32_t> localCompressedSize, centralCompressedSize;
    std::optional<uint32_t> localUncompressedSize, centralUncompressedSize;
    std::optional<uint32_t> centralSignature;
    std::optional<uint32_t> centralLocalHeaderOffset;
};

class Writer {
public:
    std::string prefix;          // bytes in front of the archive
    std::string archiveComment;
    std::vector<Member> members;
    // End record replacements. They don't alter how many members or comment bytes are written,
    // just what the record claims about them.
    std::optional<uint16_t> diskNumber, centralDisk, entriesOnDisk, totalEntries;
    std::optional<uint32_t> centralSize, centralOffset;
    std::optional<uint16_t> commentLength;

    // The reference points into the members vector, so finish changing the member before the next
    // Add, which may reallocate the vector and leave the reference dangling.
    Member& Add(const std::string& name, const std::string& data, uint16_t method = DEFLATED) {
        Member member;
        member.name = name;
        member.data = data;
        member.method = method;
        members.push_back(member);
        return members.back();
    }

    std::string Build() const {
        std::string out = prefix;
        const size_t base = out.size();
        std::vector<uint32_t> localOffsets;
        std::vector<std::string> payloads;
        for (const Member& m : members) {
            // Offsets count from the end of the prefix, not from the start of the file. With a
            // 10-byte prefix the first member still gets offset 0, and a reader has to work out
            // the shift of 10 itself.
            localOffsets.push_back(static_cast<uint32_t>(out.size() - base));
            payloads.push_back(Payload(m));
            WriteLocal(out, m, payloads.back());
        }
        const uint32_t centralStart = static_cast<uint32_t>(out.size() - base);
        for (size_t i = 0; i < members.size(); i++) {
            WriteCentral(out, members[i], payloads[i], localOffsets[i]);
        }
        // Taken before the end record is appended, so it covers the central directory alone.
        const uint32_t size = static_cast<uint32_t>(out.size() - base) - centralStart;
        const uint16_t count = static_cast<uint16_t>(members.size());
        U32(out, 0x06054b50);
        U16(out, diskNumber.value_or(0));
        U16(out, centralDisk.value_or(0));
        U16(out, entriesOnDisk.value_or(count));
        U16(out, totalEntries.value_or(count));
        U32(out, centralSize.value_or(size));
        U32(out, centralOffset.value_or(centralStart));
        U16(out, commentLength.value_or(static_cast<uint16_t>(archiveComment.size())));
        out += archiveComment;
        return out;
    }

    // Writes the archive to path; false when the file cannot be written.
    bool Save(const std::string& path) const { return SaveBytes(path, Build()); }

    // Takes ready bytes, so a test can cut or patch the result of Build before saving it. fclose
    // flushes buffered data and can fail too, hence its result counts; it stands first in the
    // expression so the file is closed even after a short write.
    static bool SaveBytes(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }

    // Zip fields are little-endian: the low byte goes first and bits above 16 are dropped. U32
    // builds on this, so 0x04034b50 comes out as the bytes 50 4b 03 04.
    static void U16(std::string& out, uint32_t value) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>((value >> 8) & 0xff);
    }
    static void U32(std::string& out, uint32_t value) {
        U16(out, value & 0xffff);
        U16(out, value >> 16);
    }

private:
    // Fixed DOS time and date: 2020-06-15 12:34:56.
    static constexpr uint16_t DOS_TIME = (12 << 11) | (34 << 5) | (56 / 2);
    // Years count from 1980 in the bits from 9 up, then the month in four bits and the day in
    // five: 40, 6 and 15 give 0x50cf.
    static constexpr uint16_t DOS_DATE = ((2020 - 1980) << 9) | (6 << 5) | 15;
    static constexpr uint16_t VERSION = 20;

    // An explicit payload is used as it is, without compression, while CRC and uncompressed size
    // still come from data. Any method other than DEFLATED stores data unchanged under that method
    // number.
    static std::string Payload(const Member& m) {
        if (m.payload) {
            return *m.payload;
        }
        return m.method == DEFLATED ? Deflate(m.data, m.level) : m.data;
    }

    static uint16_t Flags(const Member& m) { return m.flags | (m.dataDescriptor ? 0x8 : 0); }

    static void WriteLocal(std::string& out, const Member& m, const std::string& payload) {
        const uint32_t crc = Crc32(m.data);
        const uint32_t compressed = static_cast<uint32_t>(payload.size());
        const uint32_t uncompressed = static_cast<uint32_t>(m.data.size());
        U32(out, m.localSignature.value_or(0x04034b50));
        U16(out, VERSION);
        U16(out, Flags(m));
        U16(out, m.localMethod.value_or(m.method));
        U16(out, DOS_TIME);
        U16(out, DOS_DATE);
        // An explicit override wins over the zero that a data descriptor calls for, so a member
        // can have both a descriptor and a filled local header.
        U32(out, m.localCrc.value_or(m.dataDescriptor ? 0 : crc));
        U32(out, m.localCompressedSize.value_or(m.dataDescriptor ? 0 : compressed));
        U32(out, m.localUncompressedSize.value_or(m.dataDescriptor ? 0 : uncompressed));
        U16(out, m.localNameLength.value_or(static_cast<uint16_t>(m.name.size())));
        U16(out, static_cast<uint16_t>(m.localExtra.size()));
        // Name and extra field are written in full even when localNameLength claims another
        // length; a reader trusting that length then looks for the data at the wrong place.
        out += m.name;
        out += m.localExtra;
        out += payload;
        if (m.dataDescriptor) {
            // The descriptor carries the computed values and ignores the local overrides.
            U32(out, 0x08074b50);
            U32(out, crc);
            U32(out, compressed);
            U32(out, uncompressed);
        }
    }

    static void WriteCentral(std::string& out, const Member& m, const std::string& payload, uint32_t localOffset) {
        U32(out, m.centralSignature.value_or(0x02014b50));
        U16(out, VERSION);
        U16(out, VERSION);
        U16(out, Flags(m));
        // Always the member's own method, so setting localMethod makes the two headers differ.
        U16(out, m.method);
        U16(out, DOS_TIME);
        U16(out, DOS_DATE);
        U32(out, m.centralCrc.value_or(Crc32(m.data)));
        U32(out, m.centralCompressedSize.value_or(static_cast<uint32_t>(payload.size())));
        U32(out, m.centralUncompressedSize.value_or(static_cast<uint32_t>(m.data.size())));
        U16(out, static_cast<uint16_t>(m.name.size()));
        U16(out, static_cast<uint16_t>(m.centralExtra.size()));
        U16(out, static_cast<uint16_t>(m.comment.size()));
        U16(out, 0);  // disk number start
        U16(out, 0);  // internal attributes
        U32(out, 0);  // external attributes
        U32(out, m.centralLocalHeaderOffset.value_or(localOffset));
        out += m.name;
        out += m.centralExtra;
        out += m.comment;
    }
};

// A private folder removed with everything in it at the end of its scope.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal. On failure path stays empty, and the destructor then removes
        // nothing.
        char pattern[] = "/tmp/vantrel-zip-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    // A copy would have its destructor delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

}  // namespace zkTestZip

#endif
