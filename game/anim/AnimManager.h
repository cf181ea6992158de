#ifndef GAME_ANIM_ANIMMANAGER_H
#define GAME_ANIM_ANIMMANAGER_H

// The one cache of md5anim files (animManager): a file is loaded once and
// shared by every model definition; a name whose load failed is remembered
// as null so it is not tried again; animations nothing holds are dropped at
// map start. It also interns joint names so animations compare joints by
// index.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkMD5Anim;

class zkAnimManager {
public:
    static constexpr int ANIM_HASH_BUCKETS = 256;
    static constexpr int JOINT_HASH_SIZE = 1024;

    zkAnimManager();
    ~zkAnimManager();
    zkAnimManager(const zkAnimManager&) = delete;
    zkAnimManager& operator=(const zkAnimManager&) = delete;

    void Shutdown();
    // Cached or newly loaded; null for a failed load or an extension other than "md5anim".
    zkMD5Anim* GetAnim(const char* name);
    void ReloadAnims();
    void ListAnims() const;
    int JointIndex(const char* name);
    const char* JointName(int index) const;
    void FlushUnusedAnims();
    // Writes "<baseName>_anims.txt" under the save path; returns the bytes
    // listed (0 when the file cannot be written).
    size_t PrintMemInfo(const char* baseName);
    int NumCachedAnims() const;

private:
    struct Entry {
        zkStr name;
        zkMD5Anim* anim;
        Entry* next;  // chain of the bucket, ascending by name
    };

    static int BucketOf(const char* name);
    Entry* Find(const char* name) const;
    void Insert(const char* name, zkMD5Anim* anim);
    void RemoveEntry(const zkMD5Anim* anim);
    size_t JointNameMemory() const;

    Entry* buckets[ANIM_HASH_BUCKETS] = {};
    zkList<zkStr> jointnames;
    zkHashIndex jointnamesHash;
};

extern zkAnimManager animManager;

#endif
