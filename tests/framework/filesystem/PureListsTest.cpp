// Pure servers: pack pure status, the server's list, the client's answer,
// the restart in the server's order, and the bounds of the checksum arrays.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "sys/files/Paths.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// What the test sys calls the game module.
constexpr const char* GAME_MODULE = "game.so";

// Packs with known members are written under the install or save folder, mounted by Start, and
// then looked up by file name, so the checksums of real packs are never spelled out.
// BuildPureServerList locks the file system to its own list, Negotiate plays a server's message
// against it, and SetRestartChecksums followed by Restart puts the server's order into effect.
// Checksum lists travel as fixed arrays ended by a zero. The game code must be located after
// Start, since its pack is found among the mounted ones.
class PureListsTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
        programFolder = std::filesystem::path(Sys_ExecutablePath()).parent_path();
    }

    void TearDown() override {
        // The module lies next to the test program, not in the install or save folder, so it needs
        // its own removal. For tests that never wrote it, removing a missing file is no error.
        std::filesystem::remove(programFolder / GAME_MODULE);
        FileSystemTest::TearDown();
    }

    // Looks through the search path first and then the addons left off it. Only file names are
    // compared, so of two copies in different folders the one searched first is returned. A miss
    // records a failure but lets the test run on with null.
    zkPack* Pack(const char* fileName) const {
        for (const zkSearchEntry* list : {fs->GetSearchPaths(), fs->GetAddonPaks()}) {
            for (const zkSearchEntry* entry = list; entry != nullptr; entry = entry->next) {
                // Search path entries without a pack are folders, so the pointer is tested before
                // use.
                if (entry->pack != nullptr &&
                    std::filesystem::path(entry->pack->osPath.c_str()).filename() == fileName) {
                    return entry->pack;
                }
            }
        }
        ADD_FAILURE() << fileName << " is not mounted";
        return nullptr;
    }

    int Checksum(const char* fileName) const {
        const zkPack* pack = Pack(fileName);
        return pack != nullptr ? pack->checksum : 0;
    }

    std::vector<int> PureList() {
        int checksums[MAX_PURE_PAKS];
        fs->GetPureServerList(checksums, -1, nullptr);
        std::vector<int> list;
        // The terminating zero is the only bound on this loop. The file system has to keep one of
        // the MAX_PURE_PAKS slots for it.
        for (int i = 0; checksums[i] != 0; i++) {
            list.push_back(checksums[i]);
        }
        return list;
    }

    // A server's array: the checksums, then zeros.
    static std::array<int, MAX_PURE_PAKS> ServerList(const std::vector<int>& checksums) {
        // The braces zero the whole array, which supplies the terminator. The caller may pass at
        // most MAX_PURE_PAKS - 1 checksums if a zero is to remain.
        std::array<int, MAX_PURE_PAKS> list{};
        for (size_t i = 0; i < checksums.size(); i++) {
            list[i] = checksums[i];
        }
        return list;
    }

    struct Reply {
        zkPureReply answer;
        std::vector<int> missing;
        int missingGameCode;
    };

    Reply Negotiate(const std::vector<int>& server, int gameCode) {
        const std::array<int, MAX_PURE_PAKS> list = ServerList(server);
        int missing[MAX_PURE_PAKS];
        // Starts at -1 so that a later check for 0 proves the call wrote the value itself.
        int missingGameCode = -1;
        Reply reply{fs->SetPureServerChecksums(list.data(), gameCode, missing, &missingGameCode), {}, 0};
        // The array is not initialised here, so this counts on the call ending the missing list
        // with a zero whatever it answers.
        for (int i = 0; missing[i] != 0; i++) {
            reply.missing.push_back(missing[i]);
        }
        reply.missingGameCode = missingGameCode;
        return reply;
    }

    // The module next to the program and, in game00.pk4, the same bytes:
    // the running game code's pack is game00.pk4.
    void InstallGameCode() {
        WriteText(programFolder / GAME_MODULE, "game code");
        // The path listing test depends on the 0 in binary.conf: it expects this pack under OS 0.
        TestPackWriter().Add(GAME_MODULE, "game code").Add("binary.conf", "0").Save(install / "base" / "game00.pk4");
    }

    // Needs the module on disk and game00.pk4 mounted, so InstallGameCode and Start come first.
    // The ASSERT leaves only this function, which is why it returns void, and a failure does not
    // stop the calling test.
    void LocateGameCode() {
        char path[MAX_OSPATH];
        fs->LocateDLL("game", path, true);
        ASSERT_EQ(fs->GetGamePakChecksum(), Checksum("game00.pk4"));
    }

    // pak000 and pak001 in the install's base folder.
    void WriteTwoPacks() {
        TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak000.pk4");
        TestPackWriter().Add("maps/b.map", "b").Save(install / "base" / "pak001.pk4");
    }

    // Tests unpack this with a structured binding, which goes by position: swapping two fields
    // would swap the checksums without a compile error.
    struct GameAndTwoPacks {
        int game;
        int p0;
        int p1;
    };
    // The game code and the two packs, mounted, with the game code located.
    GameAndTwoPacks StartWithGameCodeAndTwoPacks() {
        InstallGameCode();
        WriteTwoPacks();
        Start();
        LocateGameCode();
        return {Checksum("game00.pk4"), Checksum("pak000.pk4"), Checksum("pak001.pk4")};
    }

    // Turns the fatal error thrown by the test host into its message, or an empty string when the
    // start succeeded, so both outcomes can be compared as text.
    std::string StartFailure(bool restart) {
        try {
            if (restart) {
                fs->Restart();
            } else {
                fs->Init();
            }
        } catch (const zkTestFatalError& error) {
            return error.what();
        }
        return "";
    }

    std::filesystem::path programFolder;
};

// A pack whose members are all exempt is never pure, a name beginning with "pak" in any case makes
// it always pure, and the rest count only once referenced. One ordinary member is enough to lose
// the exemption, as the script in mixed.pk4 shows.
TEST_F(PureListsTest, StatusFollowsTheOfficialTableTheContentAndTheName) {
    const struct {
        const char* pack;
        std::vector<std::string> members;
        zkPackPureStatus status;
    } cases[] = {
        {"ui.pk4", {"guis/", "guis/main.gui", "pda/a.pda"}, PACK_PURE_NEVER},
        {"mymod.pk4", {"maps/a.map"}, PACK_PURE_WHEN_REFERENCED},
        {"pak123.pk4", {"maps/a.map"}, PACK_PURE_ALWAYS},
        {"PAKlower.pk4", {"maps/a.map"}, PACK_PURE_ALWAYS},
        {"game00.pk4", {"maps/a.map"}, PACK_PURE_WHEN_REFERENCED},
        // Listed in the official table: always, whatever it holds.
        {"pak000.pk4", {"guis/main.gui"}, PACK_PURE_ALWAYS},
        {"voice.pk4", {"sound/VO/a.ogg", "SOUND/vo/b.WAV", "sound/feedback/x.ogg"}, PACK_PURE_NEVER},
        {"fonts.pk4", {"fonts/a.tga", "dds/fonts/b.dds", "fonts/x.dat", "textures/bigchars.tga"}, PACK_PURE_NEVER},
        {"cfg.pk4", {"default.cfg", "guis/temp.guied", "strings/english.lang", "a.pd"}, PACK_PURE_NEVER},
        {"deepcfg.pk4", {"maps/default.cfg"}, PACK_PURE_WHEN_REFERENCED},
        {"fontmap.pk4", {"fonts/a.map"}, PACK_PURE_WHEN_REFERENCED},
        // A name no longer than the extension is not exempt.
        {"bare.pk4", {".gui"}, PACK_PURE_WHEN_REFERENCED},
        {"mixed.pk4", {"guis/a.gui", "scripts/a.script"}, PACK_PURE_WHEN_REFERENCED},
    };
    for (const auto& c : cases) {
        TestPackWriter writer;
        for (const std::string& member : c.members) {
            // A name ending in a slash is a folder entry and gets no contents. The "guis/" entry
            // in ui.pk4 shows that such entries do not spoil the exemption.
            writer.Add(member, member.back() == '/' ? "" : "x");
        }
        writer.Save(install / "base" / c.pack);
    }
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        zkPack* pack = Pack(c.pack);
        ASSERT_NE(pack, nullptr);
        // The status is computed afresh and also compared with the one stored on the pack, since
        // both must agree.
        EXPECT_EQ(fs->ComputePackPureStatus(pack), c.status);
        EXPECT_EQ(pack->pureStatus, c.status);
    }
}

TEST_F(PureListsTest, APackOfExemptFilesIsSearchedWhilePureAndOthersAreNot) {
    TestPackWriter().Add("guis/main.gui", "gui").Save(install / "base" / "ui.pk4");
    TestPackWriter().Add("maps/a.map", "map").Save(install / "base" / "mymod.pk4");
    TestPackWriter().Add("maps/b.map", "b").Save(install / "base" / "pak000.pk4");
    for (const char* loose : {"loose.cfg", "screenshots/shot.tga", "textures/t.tga"}) {
        WriteText(install / "base" / loose, "loose");
    }
    Start();
    // From here the lock is on. The list holds only pak000.pk4: ui.pk4 is exempt, and mymod.pk4
    // has had no file read from it.
    fs->BuildPureServerList();
    EXPECT_EQ(PureList(), std::vector<int>{Checksum("pak000.pk4")});
    EXPECT_EQ(Read("guis/main.gui"), "gui");
    // The pack is mounted and holds the file, but being neither exempt nor on the list it is
    // passed over.
    EXPECT_EQ(Read("maps/a.map"), "<missing>");
    EXPECT_EQ(Read("maps/b.map"), "b");
    // While pure, folders serve only the files a pure server lets through.
    EXPECT_EQ(Read("loose.cfg"), "loose");
    EXPECT_EQ(Read("screenshots/shot.tga"), "loose");
    EXPECT_EQ(Read("textures/t.tga"), "<missing>");
    EXPECT_FALSE(fs->FileIsInPAK("maps/a.map"));
    EXPECT_TRUE(fs->FileIsInPAK("maps/b.map"));
    EXPECT_TRUE(fs->FileIsInPAK("guis/main.gui"));
    // Listings leave out the same packs, but no folder is restricted for them.
    const auto names = [this](const char* folder, const char* extension) {
        zkFileList* list = fs->ListFiles(folder, extension, true);
        std::vector<std::string> found;
        for (int i = 0; i < list->GetNumFiles(); i++) {
            found.emplace_back(list->GetFile(i));
        }
        // The names were copied into strings above, so the list can be handed back before they are
        // compared.
        fs->FreeFileList(list);
        return found;
    };
    EXPECT_EQ(names("maps", ".map"), std::vector<std::string>{"b.map"});
    EXPECT_EQ(names("guis", ".gui"), std::vector<std::string>{"main.gui"});
    // t.tga is listed although reading it above answered "<missing>".
    EXPECT_EQ(names("textures", ".tga"), std::vector<std::string>{"t.tga"});
}

TEST_F(PureListsTest, AnUnreferencedModPackJoinsTheListOnceAFileIsReadFromIt) {
    TestPackWriter().Add("maps/a.map", "map").Save(install / "base" / "mymod.pk4");
    TestPackWriter().Add("maps/z.map", "z").Save(install / "base" / "zmod.pk4");
    TestPackWriter().Add("maps/b.map", "b").Save(install / "base" / "pak000.pk4");
    cvars->SetString("fs_debug", "1");
    Start();
    fs->BuildPureServerList();
    EXPECT_EQ(PureList(), std::vector<int>{Checksum("pak000.pk4")});
    char line[64];
    std::snprintf(line, sizeof(line), "set pure list - 1 paks ( %x )", Checksum("pak000.pk4"));
    EXPECT_TRUE(Printed(line));
    // The lock has to go first: while it holds, mymod.pk4 is not searched, so the read below could
    // not reference it.
    fs->ClearPureServerList();
    // This read marks mymod.pk4 as referenced. zmod.pk4 gets no read and stays off the rebuilt
    // list.
    EXPECT_EQ(Read("maps/a.map"), "map");
    fs->BuildPureServerList();
    // In search order: zmod (unreferenced), pak000, mymod (the last name first).
    EXPECT_EQ(PureList(), (std::vector<int>{Checksum("pak000.pk4"), Checksum("mymod.pk4")}));
}

TEST_F(PureListsTest, TheClientsAnswerForEachScenario) {
    const auto [game, p0, p1] = StartWithGameCodeAndTwoPacks();
    fs->BuildPureServerList();
    // pak001 precedes pak000 because the last name is searched first, and the lists sent below
    // follow that order to avoid a restart.
    ASSERT_EQ(PureList(), (std::vector<int>{p1, p0}));

    Reply reply = Negotiate({p1, p0}, game);
    EXPECT_EQ(reply.answer, PURE_OK);
    EXPECT_TRUE(reply.missing.empty());
    EXPECT_EQ(reply.missingGameCode, 0);

    // A server that names no game-code pack cannot be joined, even though the packs match.
    reply = Negotiate({p1, p0}, 0);
    EXPECT_EQ(reply.answer, PURE_NODLL);

    // Only the checksum that no pack here has is reported back, not its known neighbours.
    reply = Negotiate({p1, 0x1234, p0}, game);
    EXPECT_EQ(reply.answer, PURE_MISSING);
    EXPECT_EQ(reply.missing, std::vector<int>{0x1234});

    // Puts the local list back to pak001, pak000, so the next answer turns on the game code alone.
    fs->BuildPureServerList();
    // The packs all match, yet an unknown game-code checksum also answers PURE_MISSING and is
    // handed back through its own output.
    reply = Negotiate({p1, p0}, 0x777);
    EXPECT_EQ(reply.answer, PURE_MISSING);
    EXPECT_EQ(reply.missingGameCode, 0x777);

    // An empty server list ends the lock.
    reply = Negotiate({}, game);
    EXPECT_EQ(reply.answer, PURE_OK);
    EXPECT_TRUE(fs->GetServerPaks().Num() == 0);
}

TEST_F(PureListsTest, AFileLoadedFromAFolderNeedsARestart) {
    InstallGameCode();
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak000.pk4");
    WriteText(install / "base" / "maps" / "loose.map", "loose");
    Start();
    LocateGameCode();
    // Must be read before the lock, since folders do not serve map files while pure. The read sets
    // the flag checked next.
    EXPECT_EQ(Read("maps/loose.map"), "loose");
    ASSERT_TRUE(fs->IsLoadedFromDirectory());
    fs->BuildPureServerList();
    cvars->SetString("fs_debug", "1");
    // The client is offered its own list and its own game-code pack, so the loose file is the only
    // thing left to force a restart.
    EXPECT_EQ(Negotiate(PureList(), Checksum("game00.pk4")).answer, PURE_RESTART);
    EXPECT_TRUE(Printed("SetPureServerChecksums: there are files loaded from dir"));
}

TEST_F(PureListsTest, ARestartPutsThePacksInTheServersOrder) {
    const auto [game, p0, p1] = StartWithGameCodeAndTwoPacks();
    // The server lists pak000 first; here it comes after pak001.
    const Reply reply = Negotiate({p0, p1}, game);
    EXPECT_EQ(reply.answer, PURE_RESTART);

    const std::array<int, MAX_PURE_PAKS> server = ServerList({p0, p1});
    // Only stores what the next start should enforce. Restart applies the order and then forgets
    // the request, so the count is 0 afterwards.
    fs->SetRestartChecksums(server.data(), game);
    TestHost().common.Clear();
    fs->Restart();
    // The count covers the two listed packs; the game-code pack is requested separately and is not
    // among them.
    EXPECT_TRUE(Printed("restarting in pure mode with 2 pak files"));
    EXPECT_EQ(PureList(), (std::vector<int>{p0, p1}));
    EXPECT_EQ(fs->GetRestartChecksums().Num(), 0);
    EXPECT_EQ(fs->GetGamePakChecksum(), game);
    // The very list that asked for a restart before is now accepted as it stands.
    EXPECT_EQ(Negotiate({p0, p1}, game).answer, PURE_OK);
    // pak001 was moved behind pak000 on the search path.
    std::vector<int> order;
    // Folders and game00.pk4 are on the search path too, so the walk keeps only the two packs
    // whose order matters.
    for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
        if (entry->pack != nullptr && (entry->pack->checksum == p0 || entry->pack->checksum == p1)) {
            order.push_back(entry->pack->checksum);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{p0, p1}));

    // The game code still loads from disk: the pure game-code pack holds its very bytes.
    char path[MAX_OSPATH];
    fs->LocateDLL("game", path, false);
    EXPECT_EQ(std::string(path), (programFolder / GAME_MODULE).string());
}

TEST_F(PureListsTest, WhilePureAGameCodePackWithOtherCodeLeavesTheModuleMissing) {
    InstallGameCode();
    TestPackWriter().Add(GAME_MODULE, "other code").Add("binary.conf", "0").Save(install / "base" / "game01.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak000.pk4");
    Start();
    const int other = Checksum("game01.pk4");
    const std::array<int, MAX_PURE_PAKS> server = ServerList({Checksum("pak000.pk4")});
    // game01.pk4 is mounted, so the restart goes through, but its module differs from the one on
    // disk. The module is neither taken from the pack nor loaded from disk, and the path comes
    // back empty.
    fs->SetRestartChecksums(server.data(), other);
    fs->Restart();
    ASSERT_EQ(fs->GetGamePakChecksum(), other);
    char path[MAX_OSPATH];
    fs->LocateDLL("game", path, false);
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(Warned("FindDLL in pure mode: game code is never loaded from pak " +
                       (install / "base" / "game01.pk4").string()));

    const std::array<int, MAX_PURE_PAKS> unknownCode = ServerList({Checksum("pak000.pk4")});
    // No pack has this checksum. For game code that does not stop the restart, unlike an unknown
    // checksum in the pack list, and it shows only when the module is located.
    fs->SetRestartChecksums(unknownCode.data(), 0x5150);
    fs->Restart();
    fs->LocateDLL("game", path, false);
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(Warned("FindDLL in pure mode: game pak not found ( 0x5150 )"));
}

TEST_F(PureListsTest, ImpossibleRestartsAreFatal) {
    WriteTwoPacks();
    Start();
    const std::array<int, MAX_PURE_PAKS> unknown = ServerList({0x4242});
    try {
        // A listed checksum that no pack has is fatal here already, before any restart. The line
        // after it is reached only if nothing was thrown.
        fs->SetRestartChecksums(unknown.data(), 0);
        ADD_FAILURE() << "no fatal error";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "SetRestartChecksums failed: no pak for checksum 0x4242\n");
    }

    const std::array<int, MAX_PURE_PAKS> server = ServerList({Checksum("pak000.pk4"), Checksum("pak001.pk4")});
    // The request is checked against mounted packs, so it has to come before the removal. The loss
    // of pak000.pk4 then shows up during the restart.
    fs->SetRestartChecksums(server.data(), 0);
    std::filesystem::remove(install / "base" / "pak000.pk4");
    cvars->SetString("fs_debug", "1");
    EXPECT_EQ(StartFailure(true), "Failed to restart with pure mode restrictions for server connect");
    // pak001 is moved to the end once, then found there with pak000 still wanted first.
    char found[96];
    // Index 1 is the place of pak001 in the wanted list { pak000, pak001 }. Meeting it at the end
    // of the path means no pack is left that could be pak000.
    std::snprintf(found, sizeof(found), "found pure checksum %x at index 1, but the end of search path is reached",
                  server[1]);
    EXPECT_TRUE(Printed(found));
    // Since the first wanted pack was never found, none was placed and both checksums are still
    // outstanding.
    EXPECT_TRUE(Printed("0 pure paks - "));
    char left[64];
    std::snprintf(left, sizeof(left), "2 paks left - %x %x", server[0], server[1]);
    EXPECT_TRUE(Printed(left));
}

TEST_F(PureListsTest, TwoCopiesOfAPackListedLaterEndTheRestartInsteadOfLoopingForever) {
    WriteTwoPacks();
    Start();
    const int p0 = Checksum("pak000.pk4");
    const int p1 = Checksum("pak001.pk4");
    const std::array<int, MAX_PURE_PAKS> server = ServerList({p0, p1});
    fs->SetRestartChecksums(server.data(), 0);
    // pak000 vanishes; pak001 is there twice, in two folders.
    std::filesystem::remove(install / "base" / "pak000.pk4");
    // The same member with the same bytes gives this copy the checksum of the one in the install
    // folder. Whenever one copy is moved to the end the other is no longer last, so checking for
    // the end of the path is not enough by itself to stop the search.
    TestPackWriter().Add("maps/b.map", "b").Save(save / "base" / "pak001.pk4");
    EXPECT_EQ(StartFailure(true), "Failed to restart with pure mode restrictions for server connect");
}

// A server holding two copies of a pack lists its checksum twice; a client
// with one copy reaches the server's pure order and plays.
TEST_F(PureListsTest, APackTheServerListsTwiceIsPlacedOnce) {
    const auto [game, p0, p1] = StartWithGameCodeAndTwoPacks();
    const std::vector<int> server = {p0, p0, p1, p1};
    // The local order is pak001, pak000, so the doubled list still needs a restart to put pak000
    // first.
    EXPECT_EQ(Negotiate(server, game).answer, PURE_RESTART);
    const std::array<int, MAX_PURE_PAKS> list = ServerList(server);
    fs->SetRestartChecksums(list.data(), game);
    // Four checksums were given and two are kept. Waiting for a second copy of each would fail
    // here, where there is only one.
    EXPECT_EQ(fs->GetRestartChecksums().Num(), 2);
    EXPECT_EQ(StartFailure(true), "");
    EXPECT_EQ(PureList(), (std::vector<int>{p0, p1}));
    // The list with its repeats is accepted after the restart, though the local list names each
    // pack once.
    EXPECT_EQ(Negotiate(server, game).answer, PURE_OK);
    EXPECT_EQ(Read("maps/a.map"), "a");
}

TEST_F(PureListsTest, AClientHoldingTheSameTwoCopiesAsTheServerPlaysAtOnce) {
    InstallGameCode();
    WriteTwoPacks();
    // A second copy of pak000.pk4 with equal contents, in another folder, so it is mounted as well
    // and shares the checksum.
    TestPackWriter().Add("maps/a.map", "a").Save(save / "base" / "pak000.pk4");
    Start();
    LocateGameCode();
    fs->BuildPureServerList();
    const std::vector<int> server = PureList();
    const int p0 = Checksum("pak000.pk4");
    // The local list has one entry for each mounted copy, so it carries the same repeat a server
    // with these packs would send.
    ASSERT_EQ(std::count(server.begin(), server.end(), p0), 2);
    EXPECT_EQ(Negotiate(server, fs->GetGamePakChecksum()).answer, PURE_OK);
}

TEST_F(PureListsTest, AServersGameCodePackIsUsableOnlyWithTheModuleRunningHere) {
    InstallGameCode();
    // The same module, in a pack searched after game00.pk4.
    TestPackWriter().Add(GAME_MODULE, "game code").Add("binary.conf", "1").Save(save / "base" / "game01.pk4");
    // Two unusable candidates: this pack holds a module with different bytes, and game03.pk4 has a
    // binary.conf but no module at all.
    TestPackWriter().Add(GAME_MODULE, "other code").Save(install / "base" / "game02.pk4");
    TestPackWriter().Add("binary.conf", "0").Save(install / "base" / "game03.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak000.pk4");
    Start();
    LocateGameCode();
    fs->BuildPureServerList();
    const std::vector<int> list = PureList();

    // The pack exists here, so it is not reported missing. It holds no module, which is answered
    // with PURE_NODLL and a warning naming the pack.
    EXPECT_EQ(Negotiate(list, Checksum("game03.pk4")).answer, PURE_NODLL);
    EXPECT_TRUE(Warned("media is misconfigured. server claims pak '" +
                       (install / "base" / "game03.pk4").string() + "'"));
    EXPECT_EQ(Negotiate(list, Checksum("game02.pk4")).answer, PURE_NODLL);
    EXPECT_TRUE(Warned("game code is never loaded from a pak"));
    // This pack holds the running module's bytes but is not the one reported so far, which was
    // game00.pk4. The game pack switches to it at once, and the restart brings the rest in line.
    EXPECT_EQ(Negotiate(list, Checksum("game01.pk4")).answer, PURE_RESTART);
    EXPECT_EQ(fs->GetGamePakChecksum(), Checksum("game01.pk4"));
}

TEST_F(PureListsTest, AnAddonOrANewDownloadTheServerNamesNeedsARestart) {
    InstallGameCode();
    // An addon.conf, even an empty one, makes this an addon, and as nothing asked for it Start
    // leaves it off the search path.
    TestPackWriter().Add("addon.conf", "").Add("maps/addon.map", "x").Save(install / "base" / "zaddon.pk4");
    // Saved in the root of the save folder and not in a game folder, so it is not mounted until
    // AddZipFile is called.
    TestPackWriter().Add("maps/extra.map", "downloaded").Save(save / "downloaded.pk4");
    Start();
    LocateGameCode();
    const int game = Checksum("game00.pk4");
    fs->BuildPureServerList();
    std::vector<int> list = PureList();
    // Checksum can name the addon because Pack also looks through the packs left off the search
    // path.
    list.insert(list.begin(), Checksum("zaddon.pk4"));
    EXPECT_EQ(Negotiate(list, game).answer, PURE_RESTART);

    const int downloaded = fs->AddZipFile("downloaded.pk4");
    // Zero would mean the pack was not added, and as a checksum it would also end the list built
    // below.
    ASSERT_NE(downloaded, 0);
    fs->BuildPureServerList();
    list = PureList();
    list.insert(list.begin(), downloaded);
    cvars->SetString("fs_debug", "1");
    EXPECT_EQ(Negotiate(list, game).answer, PURE_RESTART);
    EXPECT_TRUE(Printed("is a newly downloaded file. Restart required."));

    // The restart schedules the addon, so it is searched again.
    list = {Checksum("zaddon.pk4")};
    const std::array<int, MAX_PURE_PAKS> server = ServerList(list);
    fs->SetRestartChecksums(server.data(), game);
    ASSERT_EQ(fs->GetAddonChecksums().Num(), 1);
    fs->Restart();
    EXPECT_TRUE(Pack("zaddon.pk4")->addonSearch);
    // Once the addon is searched it has left this list, so Pack above found it on the search path.
    EXPECT_EQ(fs->GetAddonPaks(), nullptr);
    EXPECT_EQ(PureList(), std::vector<int>{Checksum("zaddon.pk4")});
}

TEST_F(PureListsTest, ServerArraysAreReadAndFilledNoFurtherThanTheirSlots) {
    Start();
    // 128 checksums and no terminator, with a guard behind each array.
    std::array<int, MAX_PURE_PAKS + 1> server{};
    for (int i = 0; i < MAX_PURE_PAKS; i++) {
        server[i] = 0x1000 + i;
    }
    // This guard sits in slot 128, just past the last one that may be read.
    server[MAX_PURE_PAKS] = 0x5555;
    std::array<int, MAX_PURE_PAKS + 1> missing{};
    missing[MAX_PURE_PAKS] = 0x6666;
    int missingGameCode = 0;
    EXPECT_EQ(fs->SetPureServerChecksums(server.data(), 0x99, missing.data(), &missingGameCode), PURE_MISSING);
    // Slots 0 to 126 take 127 checksums and slot 127 takes the zero, so the last one sent, 0x1000
    // + 127 = 0x107f, is not reported. The guard in slot 128 must keep its value.
    for (int i = 0; i < MAX_PURE_PAKS - 1; i++) {
        ASSERT_EQ(missing[i], 0x1000 + i) << i;
    }
    EXPECT_EQ(missing[MAX_PURE_PAKS - 1], 0);
    EXPECT_EQ(missing[MAX_PURE_PAKS], 0x6666);
}

TEST_F(PureListsTest, TheLocalPureListNeverGrowsPastItsLimit) {
    // Makes 127 packs, pak1000 to pak1126. The "pak" prefix puts each on the list without a read,
    // and the differing members give them different checksums.
    for (int i = 0; i < MAX_PURE_PAKS - 1; i++) {
        TestPackWriter().Add("maps/" + std::to_string(i) + ".map", std::to_string(i))
            .Save(install / "base" / ("pak" + std::to_string(1000 + i) + ".pk4"));
    }
    // This name has no "pak" prefix and no file is read from the pack, so it is mounted but stays
    // off the list, which holds exactly 127.
    TestPackWriter().Add("maps/mod.map", "mod").Save(install / "base" / "zmod.pk4");
    Start();
    fs->BuildPureServerList();
    ASSERT_EQ(PureList().size(), static_cast<size_t>(MAX_PURE_PAKS - 1));

    // A found pack the server lists first cannot be prepended to a full list.
    std::vector<int> server = {Checksum("zmod.pk4")};
    // No game code is named, hence the answer. What matters is that the local list still has 127
    // entries afterwards.
    EXPECT_EQ(Negotiate(server, 0).answer, PURE_NODLL);
    EXPECT_EQ(fs->GetServerPaks().Num(), MAX_PURE_PAKS - 1);
    // One slot more than the call may fill, so a write past the limit would change the guard
    // value.
    int checksums[MAX_PURE_PAKS + 1];
    checksums[MAX_PURE_PAKS] = 0x7777;
    fs->GetPureServerList(checksums, -1, nullptr);
    EXPECT_EQ(checksums[MAX_PURE_PAKS - 1], 0);
    EXPECT_EQ(checksums[MAX_PURE_PAKS], 0x7777);

    // One more listed pack is one too many.
    TestPackWriter().Add("maps/last.map", "last").Save(install / "base" / "pak9999.pk4");
    // The restart mounts the new pack, bringing the listed ones to 128. With the zero that would
    // need 129 slots, so building the list is fatal.
    fs->Restart();
    try {
        fs->BuildPureServerList();
        ADD_FAILURE() << "no fatal error";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "MAX_PURE_PAKS ( 128 ) exceeded\n");
    }
}

}  // namespace

// While pure, the path listing says under every pack whether the server
// allows it, and names the game-code pack of each system that has one.
TEST_F(PureListsTest, ThePathListingMarksThePurePacksAndNamesTheGameCodePacks) {
    const auto [game, p0, p1] = StartWithGameCodeAndTwoPacks();
    // Written after the first start, so it is mounted only by the restart below. The server does
    // not list it, which gives the listing a pack to mark as not allowed.
    TestPackWriter().Add("maps/c.map", "c").Save(install / "base" / "mymod.pk4");
    const std::array<int, MAX_PURE_PAKS> server = ServerList({p0, p1});
    fs->SetRestartChecksums(server.data(), game);
    fs->Restart();
    cvars->SetString("net_serverAllowServerMod", "1");
    // Links each system number to its game-code pack; the "OS" lines checked at the end come from
    // this.
    ASSERT_TRUE(fs->BuildGamePakChecksums());
    // Drops the output of the start and restart, so the lines searched below come from the listing
    // alone.
    TestHost().common.Clear();
    fs->PrintSearchPaths();

    const std::vector<std::string>& lines = TestHost().common.lines;
    // Finds the line naming the pack and returns the one after it, where the mark is printed.
    // Testing i + 1 keeps the last line from being read past, and a pack that is not listed yields
    // a text naming it.
    auto lineAfter = [&lines](const std::string& pack) -> std::string {
        for (size_t i = 0; i + 1 < lines.size(); i++) {
            if (lines[i].find(pack + " (") != std::string::npos) {
                return lines[i + 1];
            }
        }
        return "<no line for " + pack + ">";
    };
    const std::string base = (install / "base").string() + "/";
    EXPECT_EQ(lineAfter(base + "pak000.pk4"), "    on the pure list");
    EXPECT_EQ(lineAfter(base + "pak001.pk4"), "    on the pure list");
    EXPECT_EQ(lineAfter(base + "mymod.pk4"), "    not on the pure list");
    // The game-code pack is agreed on separately from the list, so it is marked like any other
    // pack the server did not list.
    EXPECT_EQ(lineAfter(base + "game00.pk4"), "    not on the pure list");
    char gameCodeLine[64];
    std::snprintf(gameCodeLine, sizeof(gameCodeLine), "OS 0 - pak 0x%x", game);
    EXPECT_TRUE(Printed(gameCodeLine)) << TestHost().common.Output();
    // Only systems with a game-code pack get a line.
    EXPECT_FALSE(Printed("OS 1 - pak")) << TestHost().common.Output();

    // Without a pure list no pack line is followed by the mark.
    fs->ClearPureServerList();
    TestHost().common.Clear();
    fs->PrintSearchPaths();
    // The text is searched for within lines, so this one check rules out the "not on the pure
    // list" mark as well.
    EXPECT_FALSE(Printed("on the pure list")) << TestHost().common.Output();
}
