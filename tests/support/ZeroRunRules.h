#ifndef TESTS_SUPPORT_ZERORUNRULES_H
#define TESTS_SUPPORT_ZERORUNRULES_H

// The zero-run coding of w-bit words as its rules state it, for the tests of
// the coder and of the channel that codes its packets with it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// The run-length coding as its rules state it, one word at a time, on bit
// strings (one char per bit): the coder's own fast paths must give the very
// same bits, since peers and recordings decode them.
class RunLengthRules {
public:
    explicit RunLengthRules(int wordLength) : w(wordLength) {}

    std::string Code(const std::string& data) const {
        const std::string in = ToBits(data);
        std::string out;
        size_t at = 0;
        // Past the end every bit reads as zero; coding stops once a word starts past the last byte begun.
        while ((at + 7) / 8 <= data.size()) {
            const uint32_t word = Word(in, at);
            at += static_cast<size_t>(w);
            if (word != 0) {
                Put(out, word);
                continue;
            }
            uint32_t run = 1;
            while (run < (1u << w) && Word(in, at) == 0) {
                at += static_cast<size_t>(w);
                run++;
            }
            Put(out, 0);
            Put(out, run - 1);
        }
        return FromBits(out);
    }

    // Stops before a word (or a run's length) that the coded bytes do not hold whole.
    std::string Decode(const std::string& coded, int wanted) const {
        const std::string in = ToBits(coded);
        const size_t wantedBits = static_cast<size_t>(wanted) * 8;
        std::string out;
        size_t at = 0;
        while (out.size() < wantedBits) {
            if (at + static_cast<size_t>(w) > in.size()) {
                break;
            }
            const uint32_t word = Word(in, at);
            if (word == 0 && at + 2 * static_cast<size_t>(w) > in.size()) {
                break;
            }
            const uint32_t run = word == 0 ? Word(in, at + static_cast<size_t>(w)) + 1 : 0;
            at += static_cast<size_t>(word == 0 ? 2 * w : w);
            if (word != 0) {
                Put(out, word);
            }
            for (uint32_t i = 0; i < run && out.size() < wantedBits; i++) {
                Put(out, 0);
            }
        }
        const std::string bytes = FromBits(out);
        return bytes.substr(0, std::min(bytes.size(), static_cast<size_t>(wanted)));
    }

private:
    // One char per bit, lowest bit of each byte first. The loops work on the
    // strings' characters directly: these rules run over every bit of large
    // inputs, and the test code is built without optimisation.
    static std::string ToBits(const std::string& bytes) {
        std::string bits(bytes.size() * 8, '\0');
        char* bit = bits.data();
        for (char c : bytes) {
            for (int i = 0; i < 8; i++) {
                *bit++ = static_cast<char>((static_cast<uint8_t>(c) >> i) & 1);
            }
        }
        return bits;
    }
    static std::string FromBits(const std::string& bits) {
        std::string bytes((bits.size() + 7) / 8, '\0');
        char* byte = bytes.data();
        const char* bit = bits.data();
        for (size_t i = 0; i < bits.size(); i++) {
            byte[i / 8] = static_cast<char>(byte[i / 8] | (bit[i] << (i % 8)));
        }
        return bytes;
    }
    uint32_t Word(const std::string& bits, size_t at) const {
        const char* bit = bits.data();
        const size_t size = bits.size();
        uint32_t word = 0;
        for (int i = 0; i < w; i++) {
            word |= at + i < size ? static_cast<uint32_t>(bit[at + i]) << i : 0;
        }
        return word;
    }
    void Put(std::string& bits, uint32_t word) const {
        const size_t at = bits.size();
        bits.resize(at + static_cast<size_t>(w));
        char* bit = bits.data() + at;
        for (int i = 0; i < w; i++) {
            bit[i] = static_cast<char>((word >> i) & 1);
        }
    }
    int w;
};

#endif
