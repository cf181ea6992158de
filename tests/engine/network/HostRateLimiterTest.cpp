// Answers without a connection are limited per host.

#include <gtest/gtest.h>

#include "engine/network/HostRateLimiter.h"

namespace {

netAdr Host(uint8_t last) {
    netAdr address{};
    address.type = NA_IP;
    address.ip[0] = 10;
    address.ip[3] = last;
    address.port = 1234;
    return address;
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
    EXPECT_TRUE(limiter.Allow(Host(1), 1100)) << "a new window";
}

TEST(NetworkHostRateLimiter, ABlockLastsOneWindowAndManyHostsDoNotBreakIt) {
    zkHostRateLimiter limiter(1, 1000);
    limiter.Block(Host(1), 0);
    EXPECT_TRUE(limiter.Blocked(Host(1), 500));
    EXPECT_FALSE(limiter.Blocked(Host(1), 1000));
    for (int i = 0; i < 600; ++i) {
        netAdr many = Host(static_cast<uint8_t>(i));
        many.ip[2] = static_cast<uint8_t>(i >> 8);
        EXPECT_TRUE(limiter.Allow(many, 2000 + i));
    }
}

}  // namespace
