// The client's pure check, download lists, pack downloads and the update
// check against a scripted server, with a file system that answers the pure
// check as the test says and completes downloads from memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/network/NetworkCVars.h"
#include "framework/FileSystem.h"
#include "sys/net/NetAdr.h"
#include "tests/engine/network/ClientFixture.h"

namespace {

// Drives the client against a scripted server and checks how it handles the pure list, the
// download list that may follow, the fetching of packs and the version check. A fake file system
// gives the answer a test has chosen and records what the client asks of it, and the fixture below
// puts it in place of the usual one. A download test challenges the client, sends a pure list,
// reads the request number out of the client's reply and sends that number back with a list of
// offers. Fetching starts only in a later RunFrame, so a test looks at the recorded URLs, packs
// and renames after that call, and at the printed lines and message boxes for what the user is
// told.
class DownloadFileSystem : public PureFileSystem {
public:
    // Stores the server's list up to its closing zero and answers from the fields below, whatever
    // the list held. The test, not the checksums sent, decides what is missing.
    zkPureReply SetPureServerChecksums(const int* server, int, int* missing, int* missingGameCode) override {
        received.clear();
        // The bound is tested before the element is read, so a list without a zero is not read
        // past MAX_PURE_PAKS.
        for (int i = 0; i < MAX_PURE_PAKS && server[i] != 0; ++i) {
            received.push_back(server[i]);
        }
        // Runs one step past the last pack to write the closing zero: {0xabc} becomes 0xabc, 0,
        // and an empty list becomes a single 0. The caller's array needs room for that extra
        // entry.
        for (size_t i = 0; i <= missingPaks.size(); ++i) {
            missing[i] = i < missingPaks.size() ? missingPaks[i] : 0;
        }
        *missingGameCode = missingGameCodePak;
        return reply;
    }
    // The save folder is the root of this file system: a game folder and a
    // name stay one relative path.
    const char* BuildOSPath(const char*, const char* game, const char* relativePath) override {
        // Held in a member, so the text outlives this call and stays until the next one. "base"
        // and "pak010.pk4" give "base/pak010.pk4".
        joined = std::string(game) + "/" + relativePath;
        return RelativePathToOSPath(joined.c_str(), nullptr);
    }
    // A fetched file starts with the name of the pack it holds, so that its
    // checksum follows its bytes wherever they are moved.
    void QueueBackgroundDownload(zkBackgroundDownload* request) override {
        // URL requests are finished before this returns, so a client that waits for completion
        // finds it at once; other requests go to the base class.
        if (request->opcode == DLTYPE_URL) {
            urls.push_back(request->url.c_str());
            std::string bytes = request->url.c_str();
            bytes = bytes.substr(bytes.rfind('/') + 1) + "\n";
            // Padding brings the file to the offered size, 300 bytes for an offer of 300. Taking
            // the larger size keeps the name whole when the offer is smaller: an offer of 10 still
            // yields 11 bytes. A negative size must not get here, since the cast would make it
            // huge.
            bytes.resize(std::max(bytes.size(), static_cast<size_t>(request->bytesExpected)), 'p');
            request->file->Write(bytes.data(), static_cast<int>(bytes.size()));
            // The bytes are written even when the download is meant to fail, so only the status
            // tells the two apart.
            request->status = downloadsWork ? DL_DONE : DL_FAILED;
            // Stored last and with release order: a reader that sees the flag through an acquire
            // load also sees the status and the bytes written before it.
            request->completed.store(true, std::memory_order_release);
            return;
        }
        PureFileSystem::QueueBackgroundDownload(request);
    }
    int AddZipFile(const char* path) override {
        added.push_back(path);
        return ChecksumOf(path);
    }
    // Recorded apart from AddZipFile, so a test can tell the checking of a ".part" file from a
    // pack joining the search path.
    int GetPackChecksum(const char* path) override {
        checked.push_back(path);
        return ChecksumOf(path);
    }
    // The attempt is recorded before the base class carries it out, so it shows up whether or not
    // the rename succeeds.
    bool RenameExplicitFile(const char* from, const char* to) override {
        // One at a time: the relative path lives in a buffer the next call reuses.
        const std::string fromPath = OSPathToRelativePath(from);
        renamed.push_back(fromPath + " -> " + OSPathToRelativePath(to));
        return PureFileSystem::RenameExplicitFile(from, to);
    }
    // The checksum of the pack named on the file's first line; 0 without a file.
    int ChecksumOf(const char* path) const {
        if (!HasFile(path)) {
            return 0;
        }
        const std::string contents = Contents(path);
        // Without a newline, find gives npos and the whole contents become the key. A name not in
        // the map gives 0, the same as a missing file.
        auto it = checksums.find(contents.substr(0, contents.find('\n')));
        return it != checksums.end() ? it->second : 0;
    }

    zkPureReply reply = PURE_OK;
    // Handed to the client in this order with a zero added, so an entry must not itself be 0.
    std::vector<int> missingPaks;
    // 0 means that no game code pack is missing.
    int missingGameCodePak = 0;
    std::vector<int> received;
    // Holds an entry for each URL request, failed ones included, so its size counts attempts and
    // not successes.
    std::vector<std::string> urls;
    std::vector<std::string> added;
    std::vector<std::string> checked;
    std::vector<std::string> renamed;
    // Keyed by the bare file name, "pak010.pk4", without the game folder, because that is what a
    // fetched file has on its first line.
    std::map<std::string, int> checksums;
    bool downloadsWork = true;
    std::string joined;
};

// Swaps the global file system for the recording one and offers helpers that play the server's
// side of the exchange.
class NetworkClientPureTest : public ScriptedClientFixture {
protected:
    void SetUp() override {
        ScriptedClientFixture::SetUp();
        // Comes after the base SetUp, so that nothing done there can replace this choice.
        fileSystem = &downloads;
        cvars->SetString("net_clientDownload", "1");
    }
    void TearDown() override {
        // The global must stop pointing at a member of this fixture before the fixture goes away,
        // and the base class is taken down with its own file system in place.
        fileSystem = &files;
        ScriptedClientFixture::TearDown();
    }
    // Sends the checksums 0x1001, 0x1002 and so on, then a zero and one more 32-bit value. With
    // terminated false the message stops right after the last checksum.
    void PureServer(int count, bool terminated = true) {
        DeliverOOB("pureServer", [&](zkBitMsg& m) {
            for (int i = 1; i <= count; ++i) {
                m.WriteBits(0x1000 + i, 32);
            }
            if (terminated) {
                m.WriteBits(0, 32);
                m.WriteBits(0x77, 32);
            }
        });
    }
    // Connects to a pure server whose list names packs this client lacks; the number of the download request
    // the client then sent.
    int RequestMissingPacks(const std::vector<int>& paks) {
        // Both fields must be set before PureServer, because the client asks the file system while
        // it handles that message.
        downloads.reply = PURE_MISSING;
        downloads.missingPaks = paks;
        Challenge();
        PureServer(2);
        return DownloadRequestNumber();
    }
    // The request number of the "downloadRequest" the client sent.
    int DownloadRequestNumber() {
        // Passes over other messages to the port and returns at the first request. A result of -1
        // means none was sent; it cannot be mistaken for a number, which lies between 0 and
        // 0x7fff.
        for (const std::string& bytes : DrainPort(scripted.port)) {
            OwnedMsg in(bytes);
            char name[64];
            // A negative width reads a signed value, so sixteen set bits come out as -1, the mark
            // of a connectionless message. The name is read only once that mark has matched.
            if (in.msg.ReadBits(-16) != -1 || in.msg.ReadString(name, sizeof(name)) <= 0 ||
                std::string(name) != "downloadRequest") {
                continue;
            }
            // The two fields before the request number are read only to move past them.
            in.msg.ReadBits(32);
            in.msg.ReadBits(-16);
            return in.msg.ReadBits(32);
        }
        return -1;
    }
    // Wraps the entries between the request number and the closing 2. The first entry answers for
    // the game code pack and the following ones for the missing packs in the order they were asked
    // for, so a test with no game code still writes an empty entry first.
    template <class Entries>
    void DownloadInfo(int number, Entries entries) {
        DeliverOOB("downloadInfo", [&](zkBitMsg& m) {
            m.WriteBits(number, 32);
            m.WriteBits(DL_LIST, 8);
            entries(m);
            m.WriteBits(2, 8);
        });
    }
    // Writes an entry of kind 1, a pack with a URL and a size; kind 0 carries just a name and
    // means that no download is offered. The URL ends in the pack's name, from which the fake file
    // system makes the file's first line.
    static void Offer(zkBitMsg& m, const char* name, int size) {
        m.WriteBits(1, 8);
        m.WriteString(name);
        m.WriteString(FormatTemp("http://example.invalid/%s", name));
        m.WriteBits(size, 32);
    }

    DownloadFileSystem downloads;
};

// The closing zero needs a place too: 127 checksums and the zero fill the 128 entries, and one
// checksum more does not fit.
TEST_F(NetworkClientPureTest, PureListsOf127AreTakenAndLongerOnesRefused) {
    Challenge();
    PureServer(127);
    EXPECT_EQ(downloads.received.size(), 127u);
    bool answered = false;
    for (const std::string& bytes : DrainPort(scripted.port)) {
        OwnedMsg in(bytes);
        char name[64];
        // Once true, answered stays true, so messages after the reply do not undo it.
        answered = answered || (in.msg.ReadBits(-16) == -1 && in.msg.ReadString(name, sizeof(name)) > 0 &&
                                std::string(name) == "pureClient");
    }
    EXPECT_TRUE(answered) << "the client answers with its own list";
    // Cleared by hand, because a refused list never reaches the call that would clear it.
    downloads.received.clear();
    PureServer(128);
    EXPECT_TRUE(downloads.received.empty()) << "never handed on";
    EXPECT_TRUE(PrintedContaining("MAX_PURE_PAKS ( 128 ) exceeded"));
    PureServer(5, false);
    EXPECT_TRUE(downloads.received.empty()) << "a list cut short ends with the data";
}

TEST_F(NetworkClientPureTest, APureListOutsideConnectingIsIgnored) {
    ConnectScripted();
    // The list is well formed and ends properly, so the client's state is the only ground for
    // ignoring it.
    PureServer(3);
    EXPECT_TRUE(Printed("clientState != CS_CONNECTING, pure msg ignored"));
    EXPECT_TRUE(downloads.received.empty());
}

// A remote console target is heard for a while after a request, but the
// pure list and the download list are taken only from the server.
TEST_F(NetworkClientPureTest, OnlyTheServerTakesPartInThePureExchange) {
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc};
    netAdr console = scripted.Address();
    // Same address, next port: the port alone tells the console from the server.
    console.port = static_cast<uint16_t>(console.port + 1);
    net_clientRemoteConsoleAddress.SetString(Sys_NetAddressToString(console));
    client->RemoteConsole("status");
    Challenge();
    // Hands the message straight to the client instead of going through the socket, which lets the
    // test choose the sender's address.
    const auto fromConsole = [&](const char* name, const std::function<void(zkBitMsg&)>& fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(-1, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        client->ProcessMessage(console, msg.msg);
    };
    fromConsole("pureServer", [](zkBitMsg& m) {
        m.WriteBits(0x1001, 32);
        m.WriteBits(0, 32);
        m.WriteBits(0x77, 32);
    });
    EXPECT_TRUE(downloads.received.empty()) << "the console's list is not looked at";
    EXPECT_EQ(DownloadRequestNumber(), -1);

    PureServer(2);
    const int number = DownloadRequestNumber();
    ASSERT_GE(number, 0);
    // Carries the right number, so only the sender can be what makes the client ignore it.
    fromConsole("downloadInfo", [&](zkBitMsg& m) {
        m.WriteBits(number, 32);
        m.WriteBits(DL_REDIRECT, 8);
        m.WriteString("http://example.invalid/elsewhere");
    });
    EXPECT_TRUE(clientSession.boxes.empty()) << "the console's download answer is not looked at";
    // The same number still works here, which shows that the console's message did not use it up.
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak010.pk4", 10);
    });
    EXPECT_EQ(clientSession.boxes.size(), 1u) << "the server's answer is";
}

TEST_F(NetworkClientPureTest, DownloadInfoWithAnOldNumberIsIgnoredAndANumberServesOnce) {
    const int number = RequestMissingPacks({0xabc});
    ASSERT_GE(number, 0);
    // A wrong number leaves the request open: the right one is still accepted below.
    DownloadInfo(number + 1, [](zkBitMsg& m) { m.WriteBits(0, 8); });
    EXPECT_TRUE(PrintedContaining("bad download id from server, ignored"));
    const size_t warnings = printer.warnings.size();
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak010.pk4", 1000);
    });
    EXPECT_EQ(printer.warnings.size(), warnings) << "the right number is taken";
    DownloadInfo(number, [](zkBitMsg& m) { Offer(m, "base/pak011.pk4", 10); });
    EXPECT_EQ(printer.warnings.size(), warnings + 1) << "the number was used up";
}

// The request number is drawn from the clock at whatever time the program
// has been running, the wrap of the clock after about 25 days included.
TEST_F(NetworkClientPureTest, TheDownloadRequestNumberIsDrawnAtAnyUptime) {
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc};
    // Stops the clock from moving on between readings, so the number is drawn from exactly the
    // uptime set here.
    clientSession.step = 0;
    for (const int uptime : {500000, 1000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() + 7}) {
        clientSession.now = uptime;
        Challenge();
        PureServer(2);
        // Unsigned arithmetic wraps where an int would overflow. Uptime 500000 gives 1766500001,
        // which still fits an int, and the number 9889; 1000000 gives 3533000001, which does not,
        // and the number 19777. Seven past the smallest int gives 24732.
        const uint32_t expected = (3533u * static_cast<uint32_t>(uptime) + 1u) & 0x7fffu;
        EXPECT_EQ(DownloadRequestNumber(), static_cast<int>(expected)) << uptime;
    }
}

TEST_F(NetworkClientPureTest, AGameCodeEntryNotAskedForCountsAsComplete) {
    clientSession.answer = "yes";
    const int number = RequestMissingPacks({0xabc});
    // No game code was missing, so the named but unoffered first entry must not make the list
    // incomplete.
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("gamecode.pk4");
        Offer(m, "base/pak010.pk4", 1000);
    });
    EXPECT_FALSE(PrintedContaining("no download offered"));
    ASSERT_EQ(clientSession.boxes.size(), 1u);
    EXPECT_EQ(clientSession.boxes[0].message, "#str_07224") << "the plain question, not the incomplete one";
}

// The sizes come from the server: a list whose sizes together outgrow an
// int keeps the packs that fit and counts as incomplete.
TEST_F(NetworkClientPureTest, SizesThatOutgrowTheTotalAreRefused) {
    const int number = RequestMissingPacks({0xabc, 0xdef, 0x123});
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        // This size alone fits an int. Adding 0x200 would make 0x80000100, past the limit of
        // 0x7fffffff, so the second pack is refused; the third is refused for its negative size.
        // No frame is run, so nothing this large is fetched.
        Offer(m, "base/pak010.pk4", 0x7fffff00);
        Offer(m, "base/pak011.pk4", 0x200);
        Offer(m, "base/pak012.pk4", -5);
    });
    EXPECT_TRUE(PrintedContaining("download base/pak010.pk4 from"));
    EXPECT_TRUE(PrintedContaining("download of \"base/pak011.pk4\" refused"));
    EXPECT_TRUE(PrintedContaining("download of \"base/pak012.pk4\" refused"));
    ASSERT_EQ(clientSession.boxes.size(), 1u);
    EXPECT_EQ(clientSession.boxes[0].message, "#str_07222") << "the incomplete list's question";
}

// An offered game-code pak and a list the server could not fill are two
// questions, asked one after the other; a "no" to either keeps nothing to
// fetch, and the plain question comes only when neither was asked.
TEST_F(NetworkClientPureTest, TheDownloadQuestionsComeInTurnAndANoEndsThem) {
    // A null answer stands for "no". The declined game code case is incomplete as well, yet lists
    // one question, because the first "no" ends the asking.
    const struct {
        const char* what;
        bool gameCodeOffered;
        bool complete;
        const char* answer;
        std::vector<std::string> asked;
        bool fetches;
    } cases[] = {
        {"game code, complete", true, true, "yes", {"#str_07220"}, true},
        {"game code, incomplete", true, false, "yes", {"#str_07220", "#str_07222"}, true},
        {"game code declined", true, false, nullptr, {"#str_07220"}, false},
        {"incomplete declined", false, false, nullptr, {"#str_07222"}, false},
        {"plain", false, true, "yes", {"#str_07224"}, true},
    };
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc, 0xdef};
    for (const auto& c : cases) {
        downloads.missingGameCodePak = c.gameCodeOffered ? 0x77 : 0;
        downloads.urls.clear();
        clientSession.answer = c.answer;
        Challenge();
        PureServer(2);
        const int number = DownloadRequestNumber();
        // Leaves only the boxes raised by the download list to be compared.
        clientSession.boxes.clear();
        DownloadInfo(number, [&](zkBitMsg& m) {
            if (c.gameCodeOffered) {
                Offer(m, "base/game00.pk4", 100);
            } else {
                // Holds the game code's place, so that the next entry is matched with the first
                // missing pack.
                m.WriteBits(0, 8);
                m.WriteString("");
            }
            Offer(m, "base/pak010.pk4", 100);
            if (c.complete) {
                Offer(m, "base/pak011.pk4", 100);
            } else {
                m.WriteBits(0, 8);
                m.WriteString("base/pak011.pk4");
            }
        });
        std::vector<std::string> asked;
        for (const auto& box : clientSession.boxes) {
            asked.push_back(box.message);
        }
        EXPECT_EQ(asked, c.asked) << c.what;
        client->RunFrame();
        EXPECT_EQ(!downloads.urls.empty(), c.fetches) << c.what;
    }
}

// A server names a pack by its game folder and file name; anything else
// could land outside the game folder (or the save folder) and is refused.
TEST_F(NetworkClientPureTest, APackNameFromTheServerIsAGameFolderAndAPackFileName) {
    // Each name breaks the folder/file.pk4 shape in its own way: climbing out, an absolute path, a
    // folder too many or none, another extension, a leading dot or a backslash.
    const char* const refused[] = {"../../autoexec.cfg", "/tmp/evil.pk4",   "base/../../evil.pk4",
                                   "../base/evil.pk4",   "base/sub/evil.pk4", "evil.pk4",
                                   "base/evil.cfg",      ".hidden/evil.pk4", "base\\evil.pk4"};
    clientSession.answer = "yes";
    // One missing pack for each name, so every offer has an entry to answer. The checksums may
    // repeat because no file gets as far as being checked.
    const int number = RequestMissingPacks(std::vector<int>(std::size(refused), 0xabc));
    DownloadInfo(number, [&](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        for (const char* name : refused) {
            Offer(m, name, 100);
        }
    });
    for (const char* name : refused) {
        EXPECT_TRUE(PrintedContaining(std::string("download of \"") + name + "\" refused")) << name;
    }
    client->RunFrame();
    EXPECT_TRUE(downloads.urls.empty()) << "nothing to fetch";
    EXPECT_LT(downloads.ReadFile("autoexec.cfg", nullptr, nullptr), 0);
}

// The names and URLs of a download list are printed: control bytes in them
// (a terminal's escape sequences) are printed as blanks.
TEST_F(NetworkClientPureTest, ADownloadListsTextsArePrintedWithoutControlBytes) {
    const int number = RequestMissingPacks({0xabc, 0xdef});
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        m.WriteBits(1, 8);
        m.WriteString("base/pak010.pk4");
        // Each control byte becomes one blank: the escape before "[2J" and the carriage return
        // before the pack's name both show as spaces in the expected line.
        m.WriteString("http://example.invalid/\x1b[2J\rpak010.pk4");
        m.WriteBits(10, 32);
        m.WriteBits(0, 8);
        m.WriteString("base/\x1b]0;title\x07pak011.pk4");
    });
    EXPECT_TRUE(PrintedContaining("download base/pak010.pk4 from http://example.invalid/ [2J pak010.pk4"));
    EXPECT_TRUE(PrintedContaining("no download offered for base/ ]0;title pak011.pk4"));
    for (const std::string& line : printer.lines) {
        for (const char c : line) {
            // Where char is signed, bytes from 0x80 up would be negative and fail the comparison,
            // hence the cast.
            EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << line;
        }
    }
}

TEST_F(NetworkClientPureTest, DownloadsAreNumberedOnlyWhenThereAreSeveralAndAMismatchStops) {
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc, 0xdef};
    downloads.checksums = {{"pak010.pk4", 0xabc}, {"pak011.pk4", 0xdef}};
    clientSession.answer = "yes";
    Challenge();
    PureServer(2);
    int number = DownloadRequestNumber();
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak010.pk4", 300);
        Offer(m, "base/pak011.pk4", 100);
    });
    // One frame is enough for both packs, since the fake file system completes each request at
    // once.
    client->RunFrame();
    ASSERT_EQ(clientSession.progress.size(), 2u);
    // The ranges follow the offered sizes: 300 of 400 bytes is 75 percent, so the first pack
    // covers 0-75 and the second 75-100.
    EXPECT_EQ(clientSession.progress[0], "#str_07213 (1/2) 0-75");
    EXPECT_EQ(clientSession.progress[1], "#str_07213 (2/2) 75-100");
    EXPECT_EQ(downloads.added, (std::vector<std::string>{"base/pak010.pk4", "base/pak011.pk4"}));
    EXPECT_LT(downloads.ReadFile("base/pak010.pk4.part", nullptr, nullptr), 0) << "the side file is gone";
    EXPECT_EQ(downloads.ReadFile("base/pak010.pk4", nullptr, nullptr), 300);

    // One pak, whose checksum does not match: no suffix, the file is removed.
    downloads.missingPaks = {0x123};
    downloads.checksums = {{"pak012.pk4", 0x999}};
    clientSession.progress.clear();
    Challenge();
    PureServer(2);
    number = DownloadRequestNumber();
    DownloadInfo(number, [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak012.pk4", 50);
    });
    client->RunFrame();
    ASSERT_EQ(clientSession.progress.size(), 1u);
    EXPECT_EQ(clientSession.progress[0], "#str_07213 0-100");
    EXPECT_LT(downloads.ReadFile("base/pak012.pk4", nullptr, nullptr), 0);
}

// The fetched bytes wait in "<name>.part" until their checksum is the one
// the server's pure list promised; only then does the pack take its name and
// join the search path.
TEST_F(NetworkClientPureTest, AFetchedPackTakesItsNameOnlyOnceItsChecksumMatches) {
    struct Case {
        const char* what;
        int asked;    // the checksum the pure list promised
        int fetched;  // what the fetched bytes check out as (0: not a pack)
    } cases[] = {
        {"the promised pack", 0xabc, 0xabc},
        {"another pack", 0xdef, 0x999},
        {"no pack at all", 0x123, 0},
    };
    downloads.reply = PURE_MISSING;
    clientSession.answer = "yes";
    for (const Case& c : cases) {
        downloads.missingPaks = {c.asked};
        downloads.checksums = {{"pak010.pk4", c.fetched}};
        downloads.checked.clear();
        downloads.renamed.clear();
        downloads.added.clear();
        // Removes what an earlier case left, or the HasFile checks below could see the old pack.
        downloads.RemoveFile("base/pak010.pk4");
        clientSession.boxes.clear();
        Challenge();
        PureServer(2);
        DownloadInfo(DownloadRequestNumber(), [](zkBitMsg& m) {
            m.WriteBits(0, 8);
            m.WriteString("");
            Offer(m, "base/pak010.pk4", 300);
        });
        // Drops the question about the download, so that a box found later comes from the fetch
        // itself.
        clientSession.boxes.clear();
        const size_t warnings = printer.warnings.size();
        client->RunFrame();

        EXPECT_EQ(downloads.checked, std::vector<std::string>{"base/pak010.pk4.part"}) << c.what;
        EXPECT_FALSE(downloads.HasFile("base/pak010.pk4.part")) << c.what << ": the side file is gone";
        if (c.asked == c.fetched) {
            EXPECT_EQ(downloads.renamed, std::vector<std::string>{"base/pak010.pk4.part -> base/pak010.pk4"}) << c.what;
            EXPECT_EQ(downloads.added, std::vector<std::string>{"base/pak010.pk4"}) << c.what;
            EXPECT_TRUE(downloads.HasFile("base/pak010.pk4")) << c.what;
            EXPECT_TRUE(clientSession.boxes.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(downloads.renamed.empty()) << c.what << ": never took the pack's name";
        EXPECT_TRUE(downloads.added.empty()) << c.what;
        EXPECT_FALSE(downloads.HasFile("base/pak010.pk4")) << c.what;
        ASSERT_EQ(printer.warnings.size(), warnings + 1) << c.what;
        // For the second case the text reads "checksum 0x999, expected 0xdef"; bytes that are no
        // pack show up as 0x0.
        EXPECT_NE(printer.warnings.back().find(FormatTemp("download of base/pak010.pk4 refused: checksum 0x%x, expected 0x%x",
                                                          c.fetched, c.asked)),
                  std::string::npos)
            << printer.warnings.back();
        ASSERT_EQ(clientSession.boxes.size(), 1u) << c.what;
        EXPECT_EQ(clientSession.boxes[0].message, "#str_07214") << c.what;
    }
}

TEST_F(NetworkClientPureTest, AFailedDownloadEmptiesTheListWithoutEndingTheProgram) {
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc, 0xdef};
    downloads.downloadsWork = false;
    clientSession.answer = "yes";
    Challenge();
    PureServer(2);
    DownloadInfo(DownloadRequestNumber(), [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak010.pk4", 300);
        Offer(m, "base/pak011.pk4", 100);
    });
    client->RunFrame();
    EXPECT_EQ(downloads.urls.size(), 1u) << "the second is not tried";
    EXPECT_TRUE(PrintedContaining("download failed: http://example.invalid/base/pak010.pk4"));
    // A second frame would try again if any entry were left in the list.
    client->RunFrame();
    EXPECT_EQ(downloads.urls.size(), 1u) << "the list was emptied";
}

TEST_F(NetworkClientPureTest, APackThatCannotBeWrittenFailsTheDownloadNotTheProgram) {
    downloads.reply = PURE_MISSING;
    downloads.missingPaks = {0xabc};
    downloads.checksums = {{"pak010.pk4", 0xabc}};
    downloads.refuseWrites = true;
    clientSession.answer = "yes";
    Challenge();
    PureServer(2);
    DownloadInfo(DownloadRequestNumber(), [](zkBitMsg& m) {
        m.WriteBits(0, 8);
        m.WriteString("");
        Offer(m, "base/pak010.pk4", 300);
    });
    client->RunFrame();
    // Shows the order of work: the temporary file is opened before the request is queued, so a
    // refused write means no URL is asked for.
    EXPECT_TRUE(downloads.urls.empty()) << "nothing is fetched without a place to put it";
    EXPECT_TRUE(PrintedContaining("could not create temporary file"));
    EXPECT_TRUE(downloads.added.empty());
    EXPECT_LT(downloads.ReadFile("base/pak010.pk4", nullptr, nullptr), 0);
    EXPECT_TRUE(printer.fatalErrors.empty());
}

TEST_F(NetworkClientPureTest, AnUnansweredVersionCheckEndsAfterTwoSeconds) {
    printer.developer = true;
    client->SendVersionCheck(false);
    EXPECT_EQ(client->GetUpdateState(), UPDATE_SENT);
    clientSession.step = 100;
    // Forty steps of 100 ms make 4000 ms, twice the time the check is given.
    for (int i = 0; i < 40; ++i) {
        client->RunFrame();
    }
    EXPECT_EQ(client->GetUpdateState(), UPDATE_DONE);
    EXPECT_TRUE(Printed("No update available"));
    // A finished check is not repeated: the second call only reports that it was done.
    client->SendVersionCheck(false);
    EXPECT_TRUE(Printed("up-to-date check was already performed"));
}

}  // namespace
