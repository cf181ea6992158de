// Answers without a connection are limited per host.

#include <gtest/gtest.h>

#include <limits>

#include "engine/network/FailureWindow.h"
#include "engine/network/HostRateLimiter.h"

namespace {

// Drives zkHostRateLimiter and zkFailureWindow with hand-picked millisecond times, so no test
// waits on a real clock. Host builds addresses that differ in one byte, and tests change further
// fields where they need more hosts or another port. BEFORE_WRAP and AfterWrap supply times on
// both sides of the clock's wrap, where a later time is the smaller number.
netAdr Host(uint8_t last) {
    netAdr address{};
    address.type = NA_IP;
    address.ip[0] = 10;
    address.ip[3] = last;
    address.port = 1234;
    return address;
}

// Times on the millisecond clock, which wraps after about 25 days: a few
// milliseconds before the wrap, and the same clock `ms` after it.
constexpr int BEFORE_WRAP = std::numeric_limits<int>::max() - 50;
// AfterWrap(ms) lies ms + 51 after BEFORE_WRAP: AfterWrap(100) is 151 ms later. Counting up from
// the minimum avoids signed overflow, which is undefined.
constexpr int AfterWrap(int ms) {
    return std::numeric_limits<int>::min() + ms;
}

TEST(NetworkHostRateLimiter, EachHostHasItsOwnWindow) {
    zkHostRateLimiter limiter(3, 1000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.Allow(Host(1), 100 + i));
    }
    EXPECT_FALSE(limiter.Allow(Host(1), 200));
    netAdr otherPort = Host(1);
    otherPort.port = 99;
    EXPECT_FALSE(limiter.Allow(otherPort, 200)) << "ports do not make another host";
    EXPECT_TRUE(limiter.Allow(Host(2), 200));
    // The window opened at 100, so 1100 is exactly its length later and already belongs to the
    // next one.
    EXPECT_TRUE(limiter.Allow(Host(1), 1100)) << "a new window";
}

TEST(NetworkHostRateLimiter, ABlockLastsOneWindowAndManyHostsDoNotBreakIt) {
    zkHostRateLimiter limiter(1, 1000);
    limiter.Block(Host(1), 0);
    EXPECT_TRUE(limiter.Blocked(Host(1), 500));
    EXPECT_FALSE(limiter.Blocked(Host(1), 1000));
    for (int i = 0; i < 600; ++i) {
        netAdr many = Host(static_cast<uint8_t>(i));
        // The last byte repeats after 256 hosts; the carry here keeps all 600 distinct, as a
        // repeat within the window would be refused.
        many.ip[2] = static_cast<uint8_t>(i >> 8);
        EXPECT_TRUE(limiter.Allow(many, 2000 + i));
    }
}

TEST(NetworkHostRateLimiter, WindowsBlocksAndTheOldestHostRunOnThroughTheClocksWrap) {
    zkHostRateLimiter limiter(1, 1000);
    EXPECT_TRUE(limiter.Allow(Host(1), BEFORE_WRAP));
    EXPECT_FALSE(limiter.Allow(Host(1), AfterWrap(100))) << "150 ms later: the same window";
    EXPECT_TRUE(limiter.Allow(Host(1), AfterWrap(1000))) << "a new window";
    limiter.Block(Host(2), BEFORE_WRAP);
    EXPECT_TRUE(limiter.Blocked(Host(2), AfterWrap(10)));
    EXPECT_FALSE(limiter.Blocked(Host(2), AfterWrap(2000)));

    // A full table replaces the host seen first, from before the wrap.
    zkHostRateLimiter full(1, 100000);
    netAdr hosts[256];
    for (int i = 0; i < 256; ++i) {
        hosts[i] = Host(static_cast<uint8_t>(i));
        // Keeps these hosts apart from Host(9), which must come as the 257th.
        hosts[i].ip[1] = 7;
        EXPECT_TRUE(full.Allow(hosts[i], i == 0 ? BEFORE_WRAP : AfterWrap(i)));
    }
    EXPECT_TRUE(full.Allow(Host(9), AfterWrap(300)));
    // Checked before hosts[0], whose return needs a slot in the full table again.
    EXPECT_FALSE(full.Allow(hosts[1], AfterWrap(301))) << "a host seen after the wrap is kept";
    EXPECT_TRUE(full.Allow(hosts[0], AfterWrap(302))) << "the host seen before the wrap was replaced";
}

TEST(NetworkFailureWindow, AWindowRunsOnThroughTheClocksWrap) {
    zkFailureWindow window(2, 1000);
    window.Count(BEFORE_WRAP);
    window.Count(BEFORE_WRAP + 10);
    EXPECT_TRUE(window.Exhausted(AfterWrap(100)));
    EXPECT_TRUE(window.Flooding());
    // 1051 ms after the first count, so the 1000 ms window is over.
    EXPECT_FALSE(window.Exhausted(AfterWrap(1000)));
    EXPECT_TRUE(window.Flooding()) << "the window after a full one still counts as the flood";
}

}  // namespace
