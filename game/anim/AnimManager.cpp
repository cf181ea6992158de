/*
 * Keeps loaded animations in name-sorted bucket chains and interns joint names in a separate list
 * with a hash index. GetAnim searches the chains, loads on a miss and stores the outcome, even a
 * null one. The manager owns the entries and the animations, so a pointer from GetAnim lasts until
 * Shutdown, or until FlushUnusedAnims finds it without references. Joint names are only appended
 * between shutdowns, which keeps their indexes stable.
 */
#include "game/anim/AnimManager.h"

#include <memory>
#include <utility>
#include <vector>

#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "game/GameLocal.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimScratch.h"
#include "game/specific/anim/MD5Anim.h"

zkAnimManager animManager;

namespace {
constexpr const char* ANIM_EXTENSION = "md5anim";
}

zkAnimManager::zkAnimManager() { jointnamesHash.Init(JOINT_HASH_SIZE, JOINT_HASH_SIZE); }

zkAnimManager::~zkAnimManager() { Shutdown(); }

// The mask needs a power-of-two bucket count: 256 - 1 = 255 keeps the low eight bits, which gives
// 0 to 255 even for a negative hash.
int zkAnimManager::BucketOf(const char* name) { return zkStr::Hash(name) & (ANIM_HASH_BUCKETS - 1); }

// Returns the entry and not its animation, so GetAnim can tell a remembered failure (an entry
// holding null) from a name never tried.
zkAnimManager::Entry* zkAnimManager::Find(const char* name) const {
    for (Entry* entry = buckets[BucketOf(name)]; entry != nullptr; entry = entry->next) {
        const int order = zkStr::Compare(entry->name.c_str(), name);
        if (order == 0) {
            return entry;
        }
        if (order > 0) {
            break;  // chains are sorted: the name would have come before this entry
        }
    }
    return nullptr;
}

// Walks the links instead of the entries, so inserting at the head needs no special case. Stopping
// at the first name that is not smaller keeps the order Find depends on. Duplicates are not
// checked for; GetAnim calls this only after Find has missed.
void zkAnimManager::Insert(const char* name, zkMD5Anim* anim) {
    Entry** link = &buckets[BucketOf(name)];
    while (*link != nullptr && zkStr::Compare((*link)->name.c_str(), name) < 0) {
        link = &(*link)->next;
    }
    *link = new Entry{zkStr(name), anim, *link};
}

// Searches by pointer through the buckets and deletes just the entry. The animation stays alive
// for the caller to delete.
void zkAnimManager::RemoveEntry(const zkMD5Anim* anim) {
    for (Entry*& head : buckets) {
        for (Entry** link = &head; *link != nullptr; link = &(*link)->next) {
            if ((*link)->anim == anim) {
                Entry* dead = *link;
                *link = dead->next;
                delete dead;
                return;
            }
        }
    }
}

void zkAnimManager::Shutdown() {
    for (Entry*& head : buckets) {
        while (head != nullptr) {
            Entry* dead = head;
            head = dead->next;
            // Null for a remembered failed load, where delete does nothing.
            delete dead->anim;
            delete dead;
        }
    }
    jointnames.Clear();
    jointnamesHash.Free();
    // Setting the index up again, with the chain heads now null, leaves the manager ready for use.
    // The destructor can therefore run Shutdown a second time.
    jointnamesHash.Init(JOINT_HASH_SIZE, JOINT_HASH_SIZE);
    zkAnimScratch::Free();
}

zkMD5Anim* zkAnimManager::GetAnim(const char* name) {
    if (const Entry* entry = Find(name); entry != nullptr) {
        return entry->anim;
    }
    zkStr extension;
    zkStr(name).GetFileExtension(extension);
    // A name with another extension is turned away before anything is stored, so it leaves no
    // entry behind.
    if (extension != ANIM_EXTENSION) {
        return nullptr;
    }
    // A malformed file stops with the loader's error; the object goes with it.
    auto anim = std::make_unique<wqMD5Anim>();
    if (!anim->LoadAnim(name)) {
        gameLocal.Warning("Couldn't load anim: '%s'", name);
        anim.reset();
    }
    zkMD5Anim* loaded = anim.release();
    Insert(name, loaded);
    return loaded;
}

// Reloads inside the existing objects, so pointers held by model definitions stay valid. Names
// remembered as failed are skipped, not tried again.
void zkAnimManager::ReloadAnims() {
    for (Entry* head : buckets) {
        for (Entry* entry = head; entry != nullptr; entry = entry->next) {
            if (entry->anim != nullptr) {
                entry->anim->Reload();
            }
        }
    }
}

// Gives equal names the same index, adding a name the first time it is seen. The hash only narrows
// the search; the string comparison decides.
int zkAnimManager::JointIndex(const char* name) {
    const int hash = zkStr::Hash(name);
    for (int i = jointnamesHash.First(hash); i != -1; i = jointnamesHash.Next(i)) {
        if (jointnames[i] == name) {
            return i;
        }
    }
    const int index = jointnames.Append(zkStr(name));
    // The hash index stores positions in jointnames, so both must be extended together.
    jointnamesHash.Add(hash, index);
    return index;
}

// The index must come from a JointIndex call made since the last Shutdown.
const char* zkAnimManager::JointName(int index) const { return jointnames[index].c_str(); }

// Gathers the unused animations first, because RemoveEntry deletes the very entry the walk would
// need to step on from. Entries of failed loads stay, so those names remain remembered.
void zkAnimManager::FlushUnusedAnims() {
    std::vector<zkMD5Anim*> unused;
    for (Entry* head : buckets) {
        for (Entry* entry = head; entry != nullptr; entry = entry->next) {
            if (entry->anim != nullptr && entry->anim->NumRefs() <= 0) {
                unused.push_back(entry->anim);
            }
        }
    }
    for (zkMD5Anim* anim : unused) {
        RemoveEntry(anim);
        delete anim;
    }
}

// Includes names remembered as failed, which ListAnims leaves out of its count.
int zkAnimManager::NumCachedAnims() const {
    int count = 0;
    for (Entry* head : buckets) {
        for (Entry* entry = head; entry != nullptr; entry = entry->next) {
            count++;
        }
    }
    return count;
}

// Counts the list's allocated slots, used or not, plus the heap text of long names and the hash
// tables.
size_t zkAnimManager::JointNameMemory() const {
    size_t size = static_cast<size_t>(jointnames.Allocated()) * sizeof(zkStr);
    for (int i = 0; i < jointnames.Num(); i++) {
        size += AnimStrHeapBytes(jointnames[i]);
    }
    if (jointnamesHash.IsAllocated()) {
        size += static_cast<size_t>(jointnamesHash.BucketCount() + jointnamesHash.IndexSize()) * sizeof(int);
    }
    return size;
}

void zkAnimManager::ListAnims() const {
    size_t totalSize = 0;
    int num = 0;
    for (Entry* head : buckets) {
        for (Entry* entry = head; entry != nullptr; entry = entry->next) {
            if (entry->anim == nullptr) {
                continue;
            }
            const size_t size = entry->anim->Size();
            totalSize += size;
            num++;
            gameLocal.Printf("%8d bytes : %2d refs : %s\n", static_cast<int>(size), entry->anim->NumRefs(),
                             entry->anim->Name());
        }
    }
    gameLocal.Printf("\n%d memory used in %d anims\n", static_cast<int>(totalSize), num);
    gameLocal.Printf("%d memory used in %d joint names\n", static_cast<int>(JointNameMemory()), jointnames.Num());
}

size_t zkAnimManager::PrintMemInfo(const char* baseName) {
    zkFile* file = fileSystem->OpenFileWrite(zkStr(baseName) + "_anims.txt", "fs_savepath");
    if (file == nullptr) {
        return 0;
    }
    std::vector<std::pair<size_t, const zkMD5Anim*>> sorted;
    for (Entry* head : buckets) {
        for (Entry* entry = head; entry != nullptr; entry = entry->next) {
            sorted.emplace_back(entry->anim != nullptr ? entry->anim->Size() : 0, entry->anim);
        }
    }
    // A pairwise exchange over the table order: the report's order of equal
    // sizes is the one this exchange leaves, not the table's.
    for (size_t i = 0; i < sorted.size(); i++) {
        for (size_t j = i + 1; j < sorted.size(); j++) {
            if (sorted[j].first > sorted[i].first) {
                std::swap(sorted[i], sorted[j]);
            }
        }
    }
    size_t total = 0;
    for (const auto& [size, anim] : sorted) {
        if (anim == nullptr) {
            continue;
        }
        file->Printf("%s %d %s\n", zkStr::FormatThousands(static_cast<int>(size)).c_str(), anim->NumRefs(),
                     anim->Name());
        total += size;
    }
    file->Printf("\nTotal anim bytes allocated: %s\n", zkStr::FormatThousands(static_cast<int>(total)).c_str());
    fileSystem->CloseFile(file);
    return total;
}
