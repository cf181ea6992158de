// The client's side of pure servers (which packs it may use), the packs it
// downloads, and the check for a newer version.
//
// A pack a server offers is named as the server's file system names it: a
// game folder and a pack file name, relative to the root of the data. It is
// fetched below the save folder into that game folder, where the next mount
// finds it, under a side name that no search path mounts; it takes its own
// name only once the promised size and checksum match. Downloading and
// starting an update program is never done: the update's page is opened.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/file/File.h"
#include "baselib/text/LangDict.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ClientHost.h"
#include "engine/network/NetworkCVars.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/files/FileNames.h"
#include "sys/SysLocal.h"
#include "sys/threads/Threads.h"
#include "sys/net/NetAdr.h"

namespace {

// Room for one text read from a message, its closing 0 included: a pack name, a URL or an update's
// text.
constexpr int DOWNLOAD_TEXT = 1024;
// A pack being fetched waits under its name with this added.
constexpr char PART_SUFFIX[] = ".part";
// The length without the closing 0, which sizeof counts: 6 - 1 = 5. HandleDownloads compares path
// lengths with it.
constexpr int PART_SUFFIX_LENGTH = static_cast<int>(sizeof(PART_SUFFIX)) - 1;
constexpr int REQUEST_NUMBER_FACTOR = 3533;
// Keeps a drawn number within 0 to 32767, so it can never be -1, the value of
// downloadRequestNumber that means no answer is awaited.
constexpr int REQUEST_NUMBER_MASK = 0x7fff;
// How often the client looks whether a download it could not show ended.
constexpr int DOWNLOAD_POLL_MS = 10;

// The byte in front of each entry of a download list. The values travel in the message, so they
// have to stay as they are.
enum downloadEntryKind_t : int {
    DL_ENTRY_NOT_OFFERED = 0,
    DL_ENTRY_OFFERED = 1,
    DL_ENTRY_END = 2,
};

// A number for a download request from the clock, counted modulo 2^32: the
// product outgrows an int after ten minutes of running.
int DrawRequestNumber(int now) {
    // At 1000 ms the product plus one is 3533001, and its low 15 bits give 26825.
    const uint32_t drawn = static_cast<uint32_t>(REQUEST_NUMBER_FACTOR) * static_cast<uint32_t>(now) + 1u;
    return static_cast<int>(drawn & REQUEST_NUMBER_MASK);
}

const char* Translate(const char* key) {
    return common->GetLanguageDict().GetString(key);
}

// Reads checksums up to a 0 or the end of the data: at most capacity - 1
// values and the 0. False when the list is longer or the data ends first.
bool ReadChecksums(zkBitMsg& msg, int* checksums, int capacity) {
    for (int count = 0; count < capacity; ++count) {
        // Looked at before each read, so that a message cut short is reported as false instead of
        // passing for a complete list.
        if (msg.GetRemainingReadBits() < 32) {
            return false;
        }
        checksums[count] = msg.ReadBits(32);
        if (checksums[count] == 0) {
            return true;
        }
    }
    // Every slot is filled and no 0 was among them, so the array has no end mark and must not be
    // used as a list.
    return false;
}

// The counterpart of ReadChecksums: the values up to the first 0, then a 0 of its own, so two
// checksums take 96 bits. The bound on i also ends an array that is full and has no 0 in it.
void WriteChecksums(zkBitMsg& msg, const int* checksums) {
    for (int i = 0; i < MAX_PURE_PAKS && checksums[i] != 0; ++i) {
        msg.WriteBits(checksums[i], 32);
    }
    msg.WriteBits(0, 32);
}

// A pack file name: a plain file name, some name and the packs' extension.
bool IsPlainPackName(const char* name) {
    const size_t length = std::strlen(name);
    const size_t extension = std::strlen(zkFileSystem::PACK_EXTENSION);
    // The length test comes first because the strcmp further on starts at length - extension,
    // which would wrap around for a name shorter than the extension. A name that is only the
    // extension is refused too, and so is one that starts with a dot. The extension is compared
    // with its case.
    if (length <= extension || length > 128 || name[0] == '.' ||
        std::strcmp(name + length - extension, zkFileSystem::PACK_EXTENSION) != 0) {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // refused as control characters.
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) {
            return false;
        }
    }
    return true;
}

// A pack path from a server: "<game folder>/<pack file name>", so that it
// stays inside the game folder it names below the save folder.
bool IsServerPackPath(const char* path) {
    // Split at the first slash. A second one ends up in the file name, where IsPlainPackName
    // refuses it, so a path is exactly one folder deep.
    const char* separator = std::strchr(path, '/');
    if (separator == nullptr || separator - path > MAX_GAME_FOLDER_NAME) {
        return false;
    }
    const std::string folder(path, static_cast<size_t>(separator - path));
    return IsSafeGameFolderName(folder.c_str()) && IsPlainPackName(separator + 1);
}

// Where a checked pack path lands: the save folder joined with it ("" when
// that does not fit).
zkStr SavedPackOSPath(const zkStr& packPath) {
    // The path must have passed IsServerPackPath: the separator is used without a test, and a path
    // without a slash would give a null pointer here.
    const char* separator = std::strchr(packPath.c_str(), '/');
    const std::string folder(packPath.c_str(), static_cast<size_t>(separator - packPath.c_str()));
    return fileSystem->BuildOSPath(cvarSystem->GetString("fs_savepath"), folder.c_str(), separator + 1);
}

// Takes the checksum that was found first and the promised one second, the order in which the
// translated text receives them.
void ShowChecksumMismatch(int checksum, int expectedChecksum) {
    clientHost->MessageBox(MSGBOX_OK, FormatTemp(Translate("#str_07214"), checksum, expectedChecksum),
                           "Download failed", false, nullptr);
}

}  // namespace

// Returns the download side to rest. The request has to read as completed, since HandleDownloads
// does nothing while it does not, and the number -1 makes ProcessDownloadInfoMessage ignore any
// answer still on its way. The entries in downloadList and updateState are not touched here.
void zkAsyncClient::ClearDownloadState() {
    backgroundDownload.completed.store(true, std::memory_order_release);
    updateFromMenu = false;
    downloadRequestNumber = -1;
    downloadCount = -1;
    std::fill(std::begin(downloadChecksums), std::end(downloadChecksums), 0);
    downloadTotalBytes = 0;
}

// ---------------------------------------------------------------- pure lists

bool zkAsyncClient::ProcessPureMessage(const netAdr& from, zkBitMsg& msg) {
    // Zeroed in full, so whatever part of the list is not filled reads as its end.
    int checksums[MAX_PURE_PAKS] = {};
    if (!ReadChecksums(msg, checksums, MAX_PURE_PAKS)) {
        common->Warning("MAX_PURE_PAKS ( %d ) exceeded in zkAsyncClient::ProcessPureMessage\n", MAX_PURE_PAKS);
        return false;
    }
    const int gameCodeChecksum = msg.ReadBits(32);
    int missing[MAX_PURE_PAKS] = {};
    int missingGameCode = 0;
    // Decides everything that follows. Only PURE_OK returns true and lets the caller answer the
    // server; in the other cases this method has already acted by itself (disconnect, engine
    // reload, reconnect or a download request), and the caller must just return.
    switch (fileSystem->SetPureServerChecksums(checksums, gameCodeChecksum, missing, &missingGameCode)) {
        case PURE_OK:
            return true;
        case PURE_RESTART:
            // These commands run at once, so their order counts: the old connection is dropped
            // before the new state is set, and the restart checksums are handed over before the
            // reload that needs them.
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
            clientState = CS_PURERESTART;
            fileSystem->SetRestartChecksums(checksums, gameCodeChecksum);
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reloadEngine");
            return false;
        case PURE_MISSING:
            break;
        default:
            common->Printf("%s", FormatTemp(Translate("#str_07211"), Sys_NetAddressToString(from)));
            cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
            return false;
    }
    zkStr missingText;
    int missingCount = 0;
    // The list ends at the first 0 or at the end of the array. The count and the text made here
    // serve both the refusal message and the download request.
    for (; missingCount < MAX_PURE_PAKS && missing[missingCount] != 0; ++missingCount) {
        missingText += FormatTemp("0x%x ", missing[missingCount]);
    }
    // With 0 the client never asks for packs: it lists what is missing, disconnects and shows the
    // same text in a box. The value 1 has a meaning of its own at the end of
    // ProcessDownloadInfoMessage.
    if (net_clientDownload.GetInteger() == 0) {
        zkStr text = FormatTemp(Translate("#str_07210"), Sys_NetAddressToString(from));
        if (missingCount > 0) {
            text += FormatTemp(Translate("#str_06751"), missingCount, missingText.c_str());
        }
        if (missingGameCode != 0) {
            text += FormatTemp(Translate("#str_06750"), missingGameCode);
        }
        common->Printf("%s", text.c_str());
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        clientHost->MessageBox(MSGBOX_OK, text.c_str(), Translate("#str_06735"), false, nullptr);
        return false;
    }
    // Packs are only requested while the connection is still being made. From a later state the
    // client reconnects first and sends no request now.
    if (clientState >= CS_CONNECTED) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reconnect");
        return false;
    }
    common->DeveloperPrintf("missing %d paks: %s\n", missingCount + (missingGameCode != 0 ? 1 : 0),
                            missingText.c_str());
    if (missingGameCode != 0) {
        common->DeveloperPrintf("game code pak: 0x%x\n", missingGameCode);
    }
    // Slot 0 is for the game code's checksum, or 0 if it is not missing, and the packs follow from
    // slot 1. That shift is why one value less than MAX_PURE_PAKS is compared and copied. Entry n
    // of the server's answer is later matched with slot n, so this layout must agree with the
    // order in which the request is written below.
    const bool sameRequest = downloadChecksums[0] == missingGameCode &&
                             std::equal(missing, missing + MAX_PURE_PAKS - 1, downloadChecksums + 1);
    if (!sameRequest) {
        downloadChecksums[0] = missingGameCode;
        std::copy(missing, missing + MAX_PURE_PAKS - 1, downloadChecksums + 1);
        downloadRequestNumber = DrawRequestNumber(clientHost->Milliseconds());
        // The game code counts as one more file: two missing packs and the game code make 3.
        downloadCount = missingCount + (missingGameCode != 0 ? 1 : 0);
    }
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg request;
    request.Init(buffer, sizeof(buffer));
    StartPureRequest(request, "downloadRequest");
    request.WriteBits(downloadRequestNumber, 32);
    request.WriteBits(missingGameCode, 32);
    WriteChecksums(request, missing);
    SendOOB(from, request);
    return false;
}

// The common head of "downloadRequest" and "pureClient": the command, then the challenge and the
// client's id. Callers append their own fields after it, so the order here is part of both
// messages.
void zkAsyncClient::StartPureRequest(zkBitMsg& msg, const char* command) const {
    StartOOB(msg, command);
    msg.WriteBits(serverChallenge, 32);
    msg.WriteBits(clientId, -16);
}

void zkAsyncClient::HandlePureServer(const netAdr& from, zkBitMsg& msg) {
    // Tested before anything is read, so a stray message in another state can't change the pure
    // list or cause a disconnect.
    if (clientState != CS_CONNECTING) {
        common->Printf("clientState != CS_CONNECTING, pure msg ignored\n");
        return;
    }
    if (!ProcessPureMessage(from, msg)) {
        return;
    }
    int checksums[MAX_PURE_PAKS] = {};
    int gameCodeChecksum = 0;
    // The reply reports the list the file system now holds after accepting the server's, not a
    // copy of what the message said.
    fileSystem->GetPureServerList(checksums, -1, &gameCodeChecksum);
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    StartPureRequest(reply, "pureClient");
    WriteChecksums(reply, checksums);
    reply.WriteBits(gameCodeChecksum, 32);
    SendOOB(from, reply);
}

// The same exchange as HandlePureServer, but inside a running connection: it comes over the
// reliable channel, is tied to a game by its gameInitId, and changes the map before it answers.
void zkAsyncClient::ProcessReliablePure(zkBitMsg& msg) {
    clientHost->SetGUI(nullptr, nullptr);
    const int id = msg.ReadBits(32);
    // A message from before the last game start speaks of another pure list. Its checksums are
    // left unread and no reply is sent.
    if (id != gameInitId) {
        common->DeveloperPrintf("ignoring pure server checksum from an outdated gameInitId (%d)\n", id);
        return;
    }
    if (!ProcessPureMessage(serverAddress, msg)) {
        return;
    }
    if (net_verbose.GetBool()) {
        common->Printf("received new pure server info. ExecuteMapChange and report back\n");
    }
    // Comes before the list is fetched and the reply is built, so the server hears back only after
    // the map change has been carried out with the new packs.
    clientHost->ExecuteMapChange(true);
    int checksums[MAX_PURE_PAKS] = {};
    int gameCodeChecksum = 0;
    fileSystem->GetPureServerList(checksums, -1, &gameCodeChecksum);
    uint8_t buffer[MAX_MESSAGE_SIZE];
    zkBitMsg reply;
    reply.Init(buffer, sizeof(buffer));
    reply.WriteBits(CRM_PURE, 8);
    // Names the game this answer belongs to, just as the incoming message did.
    reply.WriteBits(gameInitId, 32);
    WriteChecksums(reply, checksums);
    reply.WriteBits(gameCodeChecksum, 32);
    SendReliable(reply);
}

// ---------------------------------------------------------------- download lists

void zkAsyncClient::ProcessDownloadInfoMessage(const netAdr& /*from*/, zkBitMsg& msg) {
    const int number = msg.ReadBits(32);
    const int kind = msg.ReadBits(8);
    // The test for -1 stands on its own because a message could carry -1 itself and would then
    // match a client that awaits nothing.
    if (downloadRequestNumber == -1 || number != downloadRequestNumber) {
        common->Warning("bad download id from server, ignored");
        return;
    }
    // A number is good for one answer. A second copy of the same message is ignored by the test
    // above.
    downloadRequestNumber = -1;
    if (kind == DL_REDIRECT) {
        char url[DOWNLOAD_TEXT];
        msg.ReadString(url, sizeof(url));
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        const char* answer = clientHost->MessageBox(MSGBOX_YES_NO, FormatTemp(Translate("#str_07217"), url),
                                                    Translate("#str_07218"), true, "yes");
        // A null or empty answer counts as a no throughout this code; only then is the page left
        // unopened.
        if (answer != nullptr && answer[0] != '\0') {
            sys->OpenURL(url, true);
        }
        return;
    }
    if (kind != DL_LIST) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
        clientHost->MessageBox(MSGBOX_OK, Translate("#str_07223"), Translate("#str_07218"), false, nullptr);
        return;
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    // Entries still waiting belong to an earlier answer. Adding to them would mix two lists, and
    // the places in the list would no longer match downloadChecksums.
    if (!downloadList.empty()) {
        common->Warning("tried to process a download list while already busy downloading things");
        return;
    }
    downloadTotalBytes = 0;
    bool incomplete = false;
    int index = 0;
    // Ends at the end mark, at the limit, or when not even a whole kind byte is left. The limit
    // also keeps index inside downloadChecksums.
    while (index < MAX_PURE_PAKS && msg.GetRemainingReadBits() >= 8) {
        const int entryKind = msg.ReadBits(8);
        if (entryKind == DL_ENTRY_END) {
            break;
        }
        if (entryKind != DL_ENTRY_OFFERED && entryKind != DL_ENTRY_NOT_OFFERED) {
            // An unknown kind does not advance index, as it stands for no requested file. The loop
            // still ends, because each round uses up 8 bits.
            continue;
        }
        char name[DOWNLOAD_TEXT];
        msg.ReadString(name, sizeof(name));
        // Cleaned before the name is checked, printed or stored, so the name that is checked is
        // the very one used later for the path.
        SanitizePeerText(name);
        clientDownloadEntry_t entry;
        entry.fileName = name;
        if (entryKind == DL_ENTRY_OFFERED) {
            char url[DOWNLOAD_TEXT];
            msg.ReadString(url, sizeof(url));
            SanitizePeerText(url);
            const int size = msg.ReadBits(32);
            // A refused entry is still added below, but without its URL. That keeps entry and
            // checksum slot in step, and HandleDownloads drops entries without a URL.
            if (!IsServerPackPath(name)) {
                common->Printf("download of \"%s\" refused: not a game folder and a pack file name\n", name);
                incomplete = true;
            } else if (size < 0 || size > std::numeric_limits<int>::max() - downloadTotalBytes) {
                // The sizes are the server's word: together they are counted in an int.
                common->Printf("download of \"%s\" refused: %d bytes more are too many\n", name, size);
                incomplete = true;
            } else {
                entry.url = url;
                entry.size = size;
                // The checksum is the one the client asked for, not one sent along with the URL,
                // so the answer can't change what SaveDownloadedPack will accept.
                entry.checksum = downloadChecksums[index];
                downloadTotalBytes += size;
                common->Printf("download %s from %s ( 0x%x )\n", name, url, entry.checksum);
            }
        } else if (index != 0 || downloadChecksums[0] != 0) {
            common->Printf("no download offered for %s ( 0x%x )\n", name, downloadChecksums[index]);
            incomplete = true;
        }
        downloadList.push_back(entry);
        index++;
    }
    if (index < downloadCount) {
        common->Printf("%d files were ignored by the server\n", downloadCount - index);
        incomplete = true;
    }
    zkStr sizeText;
    sizeText.FormatWithUnit("%.2f", static_cast<float>(downloadTotalBytes), 0);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "disconnect");
    // No bytes to fetch, whether nothing was offered or everything was refused. The entries must
    // go, or HandleDownloads would find them on its next call.
    if (downloadTotalBytes == 0) {
        downloadList.clear();
        clientHost->MessageBox(MSGBOX_OK, Translate("#str_07219"), Translate("#str_07218"), false, nullptr);
        return;
    }
    // The questions come in turn; a "no" empties the list and asks nothing more.
    const auto agreed = [this](const char* message, const char* title) {
        const char* answer = clientHost->MessageBox(MSGBOX_YES_NO, message, title, true, "yes");
        if (answer == nullptr || answer[0] == '\0') {
            downloadList.clear();
            return false;
        }
        return true;
    };
    bool asked = false;
    // Game code gets its own question, ahead of the others. It is recognized by its place: first
    // in the list, with a URL, and with a checksum in slot 0.
    if (!downloadList.empty() && downloadList[0].url.Length() > 0 && downloadChecksums[0] != 0) {
        asked = true;
        if (!agreed(Translate("#str_07220"), Translate("#str_07221"))) {
            return;
        }
    }
    if (incomplete) {
        asked = true;
        if (!agreed(FormatTemp(Translate("#str_07222"), sizeText.c_str()), Translate("#str_07218"))) {
            return;
        }
    }
    // A complete list of plain packs is confirmed only at setting 1; any other value that gets
    // here starts it unasked. The result is not needed, because a "no" has emptied the list and
    // nothing follows.
    if (!asked && net_clientDownload.GetInteger() == 1) {
        agreed(FormatTemp(Translate("#str_07224"), sizeText.c_str()), Translate("#str_07218"));
    }
}

// ---------------------------------------------------------------- fetching

void zkAsyncClient::HandleDownloads() {
    // No answer within the waiting time is taken as no update. Only a check started from the menu
    // tells the player so.
    if (updateState == UPDATE_SENT && clientTime > updateSentTime + UPDATE_ANSWER_WAIT_MS) {
        updateState = UPDATE_DONE;
        if (updateFromMenu) {
            clientHost->MessageBox(MSGBOX_OK, Translate("#str_04839"), Translate("#str_04837"), false, nullptr);
            updateFromMenu = false;
        }
        common->DeveloperPrintf("No update available\n");
        return;
    }
    // The request record belongs to the worker until it is completed. The acquire pairs with the
    // release store that sets the flag.
    if (!backgroundDownload.completed.load(std::memory_order_acquire)) {
        return;
    }
    if (updateState == UPDATE_READY) {
        const char* answer = clientHost->MessageBox(MSGBOX_YES_NO, updateMessage.c_str(), Translate("#str_04330"),
                                                    true, "yes");
        if (answer != nullptr && answer[0] != '\0' && !updateDirectDownload) {
            sys->OpenURL(updateUrl.c_str(), true);
        } else if (answer != nullptr && answer[0] != '\0') {
            // Downloading and starting a program from a server's answer is
            // not done: the page it names is opened instead.
            common->Printf("update programs are not downloaded or started here: opening the update's page\n");
            SendVersionDownloadState(2);
            clientHost->MessageBox(MSGBOX_OK, Translate("#str_04335"), Translate("#str_04336"), false, nullptr);
            if (updateFallbackUrl.Length() > 0) {
                sys->OpenURL(updateFallbackUrl.c_str(), true);
            } else {
                common->Printf("no fallback URL\n");
            }
        }
        // Set whatever the answer was, so the offer appears once. A check from the menu can still
        // start a new round.
        updateState = UPDATE_DONE;
        return;
    }
    if (downloadList.empty()) {
        return;
    }
    // Only the entries that are fetched are counted and numbered.
    const int count = static_cast<int>(std::count_if(downloadList.begin(), downloadList.end(),
                                                     [](const clientDownloadEntry_t& e) { return e.url.Length() > 0; }));
    int done = 0;
    for (int pak = 1; !downloadList.empty();) {
        // A copy, so the entry stays valid however the list changes while it is being fetched.
        const clientDownloadEntry_t entry = downloadList.front();
        if (entry.url.Length() == 0) {
            downloadList.erase(downloadList.begin());
            continue;
        }
        common->Printf("start download for %s\n", entry.url.c_str());
        const zkStr partPath = SavedPackOSPath(entry.fileName) + PART_SUFFIX;
        // If SavedPackOSPath returned "", only ".part" with its 5 characters is left. That counts
        // as a failure here, instead of creating a file of that name.
        zkFile* part = partPath.Length() > PART_SUFFIX_LENGTH ? fileSystem->OpenExplicitFileWrite(partPath.c_str())
                                                              : nullptr;
        if (part == nullptr) {
            common->Warning("could not create temporary file");
            downloadList.clear();
            return;
        }
        // The share of the progress bar this pack fills, in percent. With 400 bytes in all, 100
        // done and a pack of 200, it runs from 25 to 75. The product is taken in 64 bits because
        // an int overflows once more than about 21 million bytes are multiplied by 100.
        const int from = downloadTotalBytes > 0 ? static_cast<int>(int64_t{done} * 100 / downloadTotalBytes) : 0;
        const int to =
            downloadTotalBytes > 0 ? static_cast<int>((int64_t{done} + entry.size) * 100 / downloadTotalBytes) : 100;
        const bool finished = Fetch(entry, part, pak, count, from, to);
        // Closed in either case and before anything else happens to the file: what follows removes
        // it, or reads its checksum and renames it.
        fileSystem->CloseFile(part);
        if (!finished) {
            fileSystem->RemoveExplicitFile(partPath.c_str());
            clientHost->MessageBox(MSGBOX_OK, Translate("#str_07215"), Translate("#str_07216"), false, nullptr);
            // One failure ends the whole run, without a reconnect. Packs that were saved earlier
            // in the loop stay in place.
            downloadList.clear();
            return;
        }
        if (!SaveDownloadedPack(entry)) {
            downloadList.clear();
            return;
        }
        done += entry.size;
        pak++;
        downloadList.erase(downloadList.begin());
    }
    // Reached only when every entry was fetched or skipped. The command is queued, not run here,
    // so the connection starts over after this method has returned.
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "reconnect\n");
}

// Hands one request to the background worker and waits for its end. The file stays open and
// remains the caller's to close, whatever the result.
bool zkAsyncClient::Fetch(const clientDownloadEntry_t& entry, zkFile* part, int pak, int count, int from, int to) {
    backgroundDownload.opcode = DLTYPE_URL;
    backgroundDownload.file = part;
    backgroundDownload.url = entry.url;
    backgroundDownload.status = DL_WAIT;
    backgroundDownload.bytesExpected = entry.size;
    backgroundDownload.bytesReceived = 0;
    backgroundDownload.errorText[0] = '\0';
    // Stored last, after all other fields and before queueing. If it were still true, the wait
    // below could end before the download had begun.
    backgroundDownload.completed.store(false, std::memory_order_release);
    fileSystem->QueueBackgroundDownload(&backgroundDownload);
    zkStr title = FormatTemp(Translate("#str_07213"), entry.fileName.c_str());
    if (count > 1) {
        title += FormatTemp(" (%d/%d)", pak, count);
    }
    clientHost->ShowDownloadProgress(&backgroundDownload, title.c_str(), from, to);
    // Without a box to show, the session returns at once; the file is the
    // worker's until the request completes.
    while (!backgroundDownload.completed.load(std::memory_order_acquire)) {
        Sys_SleepMs(DOWNLOAD_POLL_MS);
    }
    // Status and error text are read only after the acquire load has seen the request completed,
    // so the worker's last writes to them are visible.
    if (backgroundDownload.status != DL_DONE) {
        common->Warning("download failed: %s", entry.url.c_str());
        if (backgroundDownload.errorText[0] != '\0') {
            common->Warning("curl error: %s", backgroundDownload.errorText);
        }
        return false;
    }
    return true;
}

bool zkAsyncClient::SaveDownloadedPack(const clientDownloadEntry_t& entry) {
    common->Printf("file downloaded\n");
    // The pack takes its own name only once every promised byte is written
    // and its checksum is the one the server's pure list promised: until
    // then it is a side file that no search path ever mounts.
    const zkStr finalPath = SavedPackOSPath(entry.fileName);
    const zkStr partPath = finalPath + PART_SUFFIX;
    // The same side file, named relative to the data's root as GetPackChecksum is given it, while
    // partPath is the full path for removing and renaming.
    const zkStr partName = entry.fileName + PART_SUFFIX;
    const int checksum = fileSystem->GetPackChecksum(partName.c_str());
    // Zero is refused on its own, as it would otherwise match an entry whose slot in
    // downloadChecksums was 0.
    if (checksum == 0 || checksum != entry.checksum) {
        common->Warning("download of %s refused: checksum 0x%x, expected 0x%x", entry.fileName.c_str(), checksum,
                        entry.checksum);
        fileSystem->RemoveExplicitFile(partPath.c_str());
        ShowChecksumMismatch(checksum, entry.checksum);
        return false;
    }
    if (!fileSystem->RenameExplicitFile(partPath.c_str(), finalPath.c_str())) {
        common->Warning("could not move %s into place", entry.fileName.c_str());
        fileSystem->RemoveExplicitFile(partPath.c_str());
        return false;
    }
    common->Printf("saved as %s\n", finalPath.c_str());
    const int added = fileSystem->AddZipFile(entry.fileName.c_str());
    // Mounting reports a checksum again, now for the pack under its own name. If it differs from
    // the one just verified, the file is removed and the caller gives up the rest of the list.
    if (added != checksum) {
        ShowChecksumMismatch(added, entry.checksum);
        fileSystem->RemoveExplicitFile(finalPath.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- update check

void zkAsyncClient::SendVersionCheck(bool fromMenu) {
    // The check that is not from the menu runs only once, as the state never returns to
    // UPDATE_NONE in this code. From the menu it can be repeated at any time.
    if (!fromMenu && updateState != UPDATE_NONE) {
        common->DeveloperPrintf("up-to-date check was already performed\n");
        return;
    }
    netAdr master{};
    if (!InitPort()) {
        return;
    }
    if (zkAsyncNetworkLocal::GetMasterAddress(0, master)) {
        uint8_t buffer[MAX_OOB_COMMAND];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        StartOOB(msg, "versionCheck");
        msg.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
        msg.WriteBits(0, -16);
        msg.WriteString(cvarSystem->GetString("si_version"), 256);
        msg.WriteString(cvarSystem->GetString("com_guid"), 64);
        SendOOB(master, msg);
    }
    common->DeveloperPrintf("sent a version check request\n");
    // The wait is counted from here, and HandleDownloads ends it. It starts even without a master
    // address, so a check from the menu still gets its "no update" box.
    updateSentTime = clientTime;
    updateState = UPDATE_SENT;
    updateFromMenu = fromMenu;
}

// Reports a step of the update to the master server and expects no answer. Without a master
// address it does nothing.
void zkAsyncClient::SendVersionDownloadState(int state) {
    netAdr master{};
    if (!zkAsyncNetworkLocal::GetMasterAddress(0, master)) {
        return;
    }
    uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    StartOOB(msg, "versionDL");
    msg.WriteBits(ASYNC_PROTOCOL_VERSION, 32);
    msg.WriteBits(state, -16);
    SendOOB(master, msg);
}

void zkAsyncClient::ProcessVersionMessage(zkBitMsg& msg) {
    // Accepts one answer per check. One that comes after the wait has run out finds UPDATE_DONE
    // and is ignored.
    if (updateState != UPDATE_SENT) {
        common->Printf("ProcessVersionMessage: version reply, != UPDATE_SENT\n");
        return;
    }
    common->Printf("A new version is available\n");
    char text[DOWNLOAD_TEXT];
    msg.ReadString(text, sizeof(text));
    SanitizePeerText(text);
    updateMessage = text;
    updateDirectDownload = msg.ReadBits(8) > 0;
    msg.ReadString(text, sizeof(text));
    updateUrl = text;
    // This byte is not used, but it has to be read so that the next string starts at its right
    // place.
    msg.ReadBits(8);
    msg.ReadString(text, sizeof(text));
    updateFallbackUrl = text;
    // Set once all fields are filled, since HandleDownloads shows the offer as soon as it sees
    // this state.
    updateState = UPDATE_READY;
}
