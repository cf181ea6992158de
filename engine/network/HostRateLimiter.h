#ifndef ENGINE_NETWORK_HOSTRATELIMITER_H
#define ENGINE_NETWORK_HOSTRATELIMITER_H

// Limits how often one host gets an answer, so that a forged sender address
// cannot turn the server into an amplifier, and password guesses cannot be
// made at line speed. Hosts are told apart by their IPv4 address; a fixed
// table keeps the most recently seen ones.

#include <cstdint>

#include "sys/Sys.h"

class zkHostRateLimiter {
public:
    // At most `allowed` answers per host in every `windowMs` window.
    zkHostRateLimiter(int allowed, int windowMs) : allowed(allowed), windowMs(windowMs) {}

    // True (and counted) when the host may be answered at `time`.
    bool Allow(const netAdr& from, int time);
    // True while the host has used up its window (nothing is counted).
    bool Blocked(const netAdr& from, int time);
    // Stops the host from being answered until `time` + the window.
    void Block(const netAdr& from, int time);
    void Clear();

private:
    static constexpr int TRACKED_HOSTS = 256;

    struct Entry {
        uint32_t host = 0;
        int windowStart = 0;
        int count = 0;
        bool used = false;
    };

    Entry& Find(const netAdr& from, int time);

    int allowed;
    int windowMs;
    Entry entries[TRACKED_HOSTS];
};

#endif
