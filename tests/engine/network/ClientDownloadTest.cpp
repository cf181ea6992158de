// A client that misses a server's pack fetches it over HTTP from a server
// the test starts on 127.0.0.1, through the real file system: the pack lands
// in its game folder below the save folder and is read from; a download
// that is not what the server promised fails with one line and leaves no
// file behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/Pack.h"
#include "tests/engine/network/ClientFixture.h"
#include "tests/framework/filesystem/FileSystemFixture.h"
#include "tests/support/TestHttpServer.h"

namespace {

// The real file system, except that the pure check answers that the packs
// the test names are missing.
class MissingPacksFileSystem : public zkFileSystemLocal {
public:
    zkPureReply SetPureServerChecksums(const int*, int, int* missing, int* missingGameCode) override {
        for (size_t i = 0; i <= missingPacks.size(); ++i) {
            missing[i] = i < missingPacks.size() ? missingPacks[i] : 0;
        }
        *missingGameCode = 0;
        return PURE_MISSING;
    }
    std::vector<int> missingPacks;
};

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a pack with one stored member, written through a scratch file.
std::string PackBytes(const std::filesystem::path& scratch, const std::string& member, const std::string& text) {
    TestPackWriter().Add(member, text).Save(scratch);
    const std::string bytes = ReadWhole(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

class NetworkClientDownloadTest : public ScriptedClientFixture {
protected:
    void SetUp() override {
        ScriptedClientFixture::SetUp();
        ASSERT_NE(http.Port(), 0);
        char pattern[] = "/tmp/vantrel-download-XXXXXX";
        root = mkdtemp(pattern);
        save = root / "save";
        std::filesystem::create_directories(root / "install" / "base");
        std::ofstream(root / "install" / "base" / "default.cfg") << "\n";
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(root);
        cvars->SetString("fs_basepath", (root / "install").c_str());
        cvars->SetString("fs_savepath", save.c_str());
        cvars->SetString("fs_cdpath", "");
        cvars->SetString("fs_game", "");
        cvars->SetString("fs_validateOfficialPaks", "0");
        cvars->SetString("net_clientDownload", "2");
        savedLibFileSystem = zkLib::fileSystem;
        fileSystem = &packs;
        zkLib::fileSystem = &packs;
        packs.Init();
        fetched = MakePack("maps/fetched.txt", "from the server");
        fetchedChecksum = ChecksumOf(fetched);
        ASSERT_NE(fetchedChecksum, 0);
    }
    void TearDown() override {
        packs.Shutdown(false);
        fileSystem = &files;
        zkLib::fileSystem = savedLibFileSystem;
        std::filesystem::current_path(savedCwd);
        std::filesystem::remove_all(root);
        ScriptedClientFixture::TearDown();
    }

    std::string MakePack(const std::string& member, const std::string& text) {
        return PackBytes(root / "scratch.pk4", member, text);
    }
    // The checksum the file system gives the pack's bytes.
    int ChecksumOf(const std::string& bytes) {
        std::filesystem::create_directories(save);
        std::ofstream(save / "scratch.pk4", std::ios::binary) << bytes;
        const int checksum = packs.GetPackChecksum("scratch.pk4");
        std::filesystem::remove(save / "scratch.pk4");
        return checksum;
    }

    // The server misses one pack, offers it under `name` at `url` with
    // `size` bytes, and the client's next frame fetches it.
    void OfferAndFetch(const std::string& name, const std::string& url, int size) {
        packs.missingPacks = {fetchedChecksum};
        Connect(scripted.Address());
        DeliverOOB("challengeResponse", [](zkBitMsg& m) {
            m.WriteBits(0x5150, 32);
            m.WriteBits(ScriptedServer::SERVER_ID, -16);
            m.WriteString("");
            m.WriteString("");
        });
        DeliverOOB("pureServer", [](zkBitMsg& m) {
            m.WriteBits(0x1001, 32);
            m.WriteBits(0, 32);
            m.WriteBits(0x77, 32);
        });
        const int number = DownloadRequestNumber();
        ASSERT_GE(number, 0);
        DeliverOOB("downloadInfo", [&](zkBitMsg& m) {
            m.WriteBits(number, 32);
            m.WriteBits(DL_LIST, 8);
            m.WriteBits(0, 8);
            m.WriteString("");
            m.WriteBits(1, 8);
            m.WriteString(name.c_str());
            m.WriteString(url.c_str());
            m.WriteBits(size, 32);
            m.WriteBits(2, 8);
        });
        client->RunFrame();
    }
    int DownloadRequestNumber() {
        for (const std::string& bytes : DrainPort(scripted.port)) {
            OwnedMsg in(bytes);
            char name[64];
            if (in.msg.ReadBits(-16) == -1 && in.msg.ReadString(name, sizeof(name)) > 0 &&
                std::string(name) == "downloadRequest") {
                in.msg.ReadBits(32);
                in.msg.ReadBits(-16);
                return in.msg.ReadBits(32);
            }
        }
        return -1;
    }
    // Every file below the test's folder but the install and the scratch pack.
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string path = entry.path().lexically_relative(root).string();
            if (entry.is_regular_file() && path.rfind("install/", 0) != 0 && path != "scratch.pk4") {
                left.push_back(path);
            }
        }
        return left;
    }
    zkPack* PackServing(const char* path) {
        zkPack* pack = nullptr;
        packs.CloseFile(packs.OpenFileRead(path, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, &pack));
        return pack;
    }

    zkTestHttpServer http;
    MissingPacksFileSystem packs;
    std::filesystem::path root;
    std::filesystem::path save;
    std::filesystem::path savedCwd;
    zkFileSystem* savedLibFileSystem = nullptr;
    std::string fetched;
    int fetchedChecksum = 0;
};

TEST_F(NetworkClientDownloadTest, AMissingPackIsFetchedIntoItsGameFolderAndRead) {
    http.Serve("/packs/base/fetched.pk4", {fetched});
    OfferAndFetch("base/fetched.pk4", http.Url("/packs/base/fetched.pk4"), static_cast<int>(fetched.size()));
    EXPECT_EQ(http.Requests(), std::vector<std::string>{"/packs/base/fetched.pk4"});
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"save/base/fetched.pk4"}) << "no side file is left";
    EXPECT_EQ(ReadWhole(save / "base" / "fetched.pk4"), fetched);
    void* buffer = nullptr;
    const int length = packs.ReadFile("maps/fetched.txt", &buffer);
    ASSERT_GT(length, 0) << "the pack is mounted";
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), static_cast<size_t>(length)), "from the server");
    packs.FreeFile(buffer);
    ASSERT_NE(PackServing("maps/fetched.txt"), nullptr);
    EXPECT_TRUE(PackServing("maps/fetched.txt")->fromServer) << "its menus run no console text";
    EXPECT_TRUE(printer.warnings.empty());

    // The next mount finds it where the download put it.
    packs.Restart();
    ASSERT_NE(PackServing("maps/fetched.txt"), nullptr);
    EXPECT_EQ(PackServing("maps/fetched.txt")->checksum, fetchedChecksum);
}

// A download that fails warns with its address, then with what went wrong.
TEST_F(NetworkClientDownloadTest, ADownloadThatIsNotThePromisedPackFailsWithTwoWarningsAndLeavesNoFile) {
    const int size = static_cast<int>(fetched.size());
    const std::string other = MakePack("maps/other.txt", "not what was asked for");
    struct Case {
        const char* what;
        zkTestHttpServer::Reply reply;
        int offered;            // the size the server promised
        const char* name;       // the path the server names the pack by
        const char* line;       // part of the warning that says what went wrong
    } cases[] = {
        {"fewer bytes than promised", {fetched}, size + 5, "base/fetched.pk4", "bytes arrived"},
        {"more bytes than promised", {fetched + "trailing"}, size, "base/fetched.pk4", "promised bytes arrived"},
        {"another pack", {other}, static_cast<int>(other.size()), "base/fetched.pk4", "refused: checksum"},
        {"over the size limit", {fetched}, size, "base/fetched.pk4", "a download may bring"},
        {"a server that goes quiet", {fetched, 200, 10}, size, "base/fetched.pk4", "nothing arrived for 1 seconds"},
        {"a path out of the save folder", {fetched}, size, "../fetched.pk4", "refused: not a game folder"},
        {"a path out of the game folder", {fetched}, size, "base/../../fetched.pk4", "refused: not a game folder"},
    };
    cvars->SetString("fs_downloadTimeout", "1");
    for (const Case& c : cases) {
        cvars->SetString("fs_downloadMaxSize", std::string(c.what) == "over the size limit" ? "100" : "1000000");
        http.Serve("/fetched.pk4", c.reply);
        printer.warnings.clear();
        printer.lines.clear();
        OfferAndFetch(c.name, http.Url("/fetched.pk4"), c.offered);
        EXPECT_TRUE(FilesLeft().empty()) << c.what << ": " << (FilesLeft().empty() ? "" : FilesLeft()[0]);
        EXPECT_EQ(PackServing("maps/fetched.txt"), nullptr) << c.what;
        const bool refusedName = std::string(c.line).find("not a game folder") != std::string::npos;
        const std::vector<std::string>& said = refusedName ? printer.lines : printer.warnings;
        size_t matching = 0;
        for (const std::string& line : said) {
            matching += line.find(c.line) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(matching, 1u) << c.what;
        if (refusedName) {
            EXPECT_TRUE(printer.warnings.empty()) << c.what;
            continue;
        }
        // A pack that arrived whole but is another one is refused in one warning.
        if (std::string(c.line).find("refused: checksum") != std::string::npos) {
            EXPECT_EQ(printer.warnings.size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(printer.warnings.size(), 2u) << c.what;
        EXPECT_EQ(printer.warnings[0], "download failed: " + http.Url("/fetched.pk4")) << c.what;
        EXPECT_EQ(printer.warnings[1].rfind("curl error: ", 0), 0u) << c.what;
        EXPECT_NE(printer.warnings[1].find(c.line), std::string::npos) << c.what;
    }
}

}  // namespace
