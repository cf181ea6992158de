/*
 * Counts answers per IPv4 host in time windows kept in one table. Allow, Blocked and Block all go
 * through Find, which returns the host's entry or claims one, so even a mere query can push
 * another host out.
 */
#include "engine/network/HostRateLimiter.h"

#include <cstring>

#include "engine/network/NetworkProtocol.h"

namespace {

uint32_t HostKey(const netAdr& from) {
    uint32_t key = 0;
    std::memcpy(&key, from.ip, sizeof(key));
    return key;
}

}  // namespace

zkHostRateLimiter::Entry& zkHostRateLimiter::Find(const netAdr& from, int time) {
    const uint32_t key = HostKey(from);
    Entry* oldest = &entries[0];
    for (Entry& entry : entries) {
        if (entry.used && entry.host == key) {
            return entry;
        }
        // A free slot beats a used one; in a full table the earliest window start is replaced and
        // its count forgotten.
        if (!entry.used || (oldest->used && ClockDiffMs(entry.windowStart, oldest->windowStart) < 0)) {
            oldest = &entry;
        }
    }
    *oldest = Entry{key, time, 0, true};
    return *oldest;
}

bool zkHostRateLimiter::Allow(const netAdr& from, int time) {
    Entry& entry = Find(from, time);
    const int elapsed = ClockDiffMs(time, entry.windowStart);
    // A window that seems to start in the future is restarted too, so a clock set back cannot lock
    // a host out.
    if (elapsed >= windowMs || elapsed < 0) {
        entry.windowStart = time;
        entry.count = 0;
    }
    if (entry.count >= allowed) {
        return false;
    }
    entry.count++;
    return true;
}

bool zkHostRateLimiter::Blocked(const netAdr& from, int time) {
    const Entry& entry = Find(from, time);
    const int elapsed = ClockDiffMs(time, entry.windowStart);
    return entry.count >= allowed && elapsed >= 0 && elapsed < windowMs;
}

void zkHostRateLimiter::Block(const netAdr& from, int time) {
    Entry& entry = Find(from, time);
    entry.windowStart = time;
    entry.count = allowed;
}

void zkHostRateLimiter::Clear() {
    for (Entry& entry : entries) {
        entry = Entry{};
    }
}
