// Reading every member of a large pack: our zip reader (a reopened handle
// per member, 64 KiB reads) against libzip. The pack is generated: 2000
// members, half stored incompressible data, half deflated data that
// compresses to about half, about 200 MB on disk. Both readers must deliver
// the same bytes before anything is timed; the MB/s of uncompressed data and
// the ratio are printed after the benchmark table.

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "baselib/core/Lib.h"
#include "framework/files/File_InZip.h"
#include "framework/files/Pack.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

// BuildPack writes a generated pack into a temporary folder, and main opens it twice, once with
// LoadPack and once with libzip. CheckSameBytes then compares each member from both readers with
// freshly generated data. The two benchmarks reach the opened pack through the global fixture
// pointer, so it must be set and both handles opened before they run. Finally main turns the two
// times into rates.
constexpr int MEMBER_COUNT = 2000;
// With half the members of each size, a pass delivers 1000 x 102400 + 1000 x 204800 bytes, or
// 307.2 MB.
constexpr size_t STORED_SIZE = 100 * 1024;
constexpr size_t DEFLATED_SIZE = 200 * 1024;
constexpr int FAST_DEFLATE = 1;
// This is both the size of the buffers and the length of each read, so a read can't run past its
// buffer.
constexpr int READ_PIECE = 65536;

// Members are destroyed in reverse order, so the pack is released before the temporary folder that
// holds its file. The libzip handle is a plain pointer that main closes itself.
struct PackFixture {
    zkTestZip::TempFolder folder;
    std::string path;
    int64_t uncompressedBytes = 0;
    std::unique_ptr<zkPack> pack;
    zip_t* archive = nullptr;
};

// Points at a local of main, so it is valid only while main runs.
PackFixture* fixture = nullptr;

// The bytes depend on the index alone, which lets CheckSameBytes generate the expected contents
// again instead of keeping them all in memory.
std::string MemberData(int index) {
    std::mt19937 random(static_cast<unsigned>(index) + 1);
    const bool stored = index % 2 == 0;
    std::string data(stored ? STORED_SIZE : DEFLATED_SIZE, '\0');
    for (char& c : data) {
        // Sixteen symbols deflate to about half; full bytes do not shrink.
        c = static_cast<char>(stored ? random() & 0xff : 'a' + (random() & 0xf));
    }
    return data;
}

void BuildPack(PackFixture& f) {
    zkTestZip::Writer writer;
    for (int i = 0; i < MEMBER_COUNT; i++) {
        // Even members are stored and odd ones deflated. MemberData uses the same test to choose
        // the size and kind of data, so the two must change together.
        const bool stored = i % 2 == 0;
        zkTestZip::Member& m = writer.Add("data/member" + std::to_string(i) + (stored ? ".bin" : ".txt"),
                                          MemberData(i), stored ? zkTestZip::STORED : zkTestZip::DEFLATED);
        m.level = FAST_DEFLATE;
        f.uncompressedBytes += static_cast<int64_t>(m.data.size());
    }
    f.path = f.folder.File("bench.pk4");
    if (!writer.Save(f.path)) {
        std::fprintf(stderr, "cannot write %s\n", f.path.c_str());
        std::exit(1);
    }
}

// A member that can't be opened yields an empty string, and a failed read a short one. No
// generated member is empty, so CheckSameBytes catches both.
std::string ReadOurs(const zkPack& pack, const zkPackEntry& entry, std::vector<char>& buffer) {
    std::unique_ptr<zkFile_InZip> file(OpenPackMember(pack, entry, entry.name.c_str()));
    std::string data;
    if (file == nullptr) {
        return data;
    }
    int got;
    while ((got = file->Read(buffer.data(), READ_PIECE)) > 0) {
        data.append(buffer.data(), static_cast<size_t>(got));
    }
    return data;
}

std::string ReadLibzip(zip_t* archive, zip_uint64_t index, std::vector<char>& buffer) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    std::string data;
    if (file == nullptr) {
        return data;
    }
    zip_int64_t got;
    while ((got = zip_fread(file, buffer.data(), READ_PIECE)) > 0) {
        data.append(buffer.data(), static_cast<size_t>(got));
    }
    zip_fclose(file);
    return data;
}

void CheckSameBytes(PackFixture& f) {
    std::vector<char> buffer(READ_PIECE);
    // The counts are checked first because the loop below indexes the entries up to MEMBER_COUNT.
    if (f.pack->entryCount != MEMBER_COUNT || zip_get_num_entries(f.archive, 0) != MEMBER_COUNT) {
        std::fprintf(stderr, "member counts differ\n");
        std::exit(1);
    }
    for (int i = 0; i < MEMBER_COUNT; i++) {
        const std::string ours = ReadOurs(*f.pack, f.pack->entries[i], buffer);
        const std::string theirs = ReadLibzip(f.archive, static_cast<zip_uint64_t>(i), buffer);
        // Comparing with the generated data as well catches the case where both readers agree on
        // wrong bytes, or list the members in another order.
        if (ours != theirs || ours != MemberData(i)) {
            std::fprintf(stderr, "member %d differs between the readers\n", i);
            std::exit(1);
        }
    }
}

// Opens each member, reads it to the end and drops the data, so no string growth is timed as it
// would be with ReadOurs. It relies on CheckSameBytes having opened each member before.
void BM_OurReader(benchmark::State& state) {
    std::vector<char> buffer(READ_PIECE);
    for (auto _ : state) {
        for (int i = 0; i < fixture->pack->entryCount; i++) {
            const zkPackEntry& entry = fixture->pack->entries[i];
            std::unique_ptr<zkFile_InZip> file(OpenPackMember(*fixture->pack, entry, entry.name.c_str()));
            while (file->Read(buffer.data(), READ_PIECE) > 0) {
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    // One iteration is a pass over the whole pack, so the total is passes times uncompressed
    // bytes.
    state.SetBytesProcessed(state.iterations() * fixture->uncompressedBytes);
}

// Does the same work through libzip with the same buffer size. Opening and closing each member is
// timed here too, as it is for the other reader.
void BM_Libzip(benchmark::State& state) {
    std::vector<char> buffer(READ_PIECE);
    for (auto _ : state) {
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(MEMBER_COUNT); i++) {
            zip_file_t* file = zip_fopen_index(fixture->archive, i, 0);
            while (zip_fread(file, buffer.data(), READ_PIECE) > 0) {
            }
            zip_fclose(file);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * fixture->uncompressedBytes);
}

// The names given here are the keys main uses to look up the times, so they must match.
BENCHMARK(BM_OurReader)->Name("zkZipReader")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Libzip)->Name("libzip")->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    TestHost().Install();
    zkLib::InitByteOrder();

    PackFixture f;
    fixture = &f;
    BuildPack(f);
    // The pack can be opened only after BuildPack has saved it and set the path.
    f.pack.reset(LoadPack(f.path.c_str()));
    int error = 0;
    f.archive = zip_open(f.path.c_str(), ZIP_RDONLY, &error);
    if (f.pack == nullptr || f.archive == nullptr) {
        std::fprintf(stderr, "cannot open the generated pack\n");
        return 1;
    }
    CheckSameBytes(f);
    std::printf("pack: %d members, %.1f MB on disk, %.1f MB uncompressed; both readers agree\n", MEMBER_COUNT,
                static_cast<double>(f.pack->length) / 1e6, static_cast<double>(f.uncompressedBytes) / 1e6);

    benchmark::Initialize(&argc, argv);
    // With repetitions the median stands for each reader, not the last
    // aggregate (the coefficient of variation is no time).
    zkBenchTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double ours = times.Time("zkZipReader");
    const double theirs = times.Time("libzip");
    // Both times are used as divisors below, so the rates are printed only when both are above
    // zero.
    if (ours > 0.0 && theirs > 0.0) {
        // Times are milliseconds per pass over all members.
        const double megabytes = static_cast<double>(f.uncompressedBytes) / 1e6;
        // Milliseconds become seconds first: 307.2 MB in 600 ms is 307.2 / 0.6 = 512 MB/s.
        const double oursRate = megabytes / (ours / 1e3);
        const double theirsRate = megabytes / (theirs / 1e3);
        // This is a ratio of rates, not of times, so a value above 1 means zkZipReader is the
        // faster one.
        std::printf("zkZipReader %.0f MB/s, libzip %.0f MB/s, zkZipReader / libzip = %.2f\n", oursRate, theirsRate,
                    oursRate / theirsRate);
    }
    benchmark::Shutdown();
    // The archive is closed before f goes out of scope and takes the temporary folder with it.
    zip_close(f.archive);
    return 0;
}
