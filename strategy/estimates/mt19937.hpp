// The 32-bit Mersenne Twister over the state layout the interpreter's random
// generator exposes through getstate()/setstate(): 624 words and the index of
// the next word to hand out (624 when the next draw regenerates the block).
//
// std::mt19937 runs the same algorithm, but its state is reachable only
// through its stream operators, and the text the C++ standard defines for
// them is the last 624 words generated -- not the array and index above.
// The two agree only when the index is 624; every other position would need
// the library's own layout (libstdc++ prints its array and index, MSVC's
// library does not).  This engine keeps the interpreter's layout as it is,
// so a state read from the interpreter can be drawn from and handed back
// unchanged on every platform.
#pragma once

#include <cstdint>

namespace orv::strategy::estimates {

class Mt19937 {
public:
    static constexpr int kWords = 624;

    std::uint32_t words[kWords] = {};
    int index = kWords;

    // The next 32-bit output (the interpreter's getrandbits(32)).
    std::uint32_t next32() {
        if (index >= kWords) regenerate();
        std::uint32_t y = words[index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    // random.choice(range(37)) of the standard module: getrandbits(6), that
    // is the top 6 bits of one output, drawn again while it is 37 or more.
    int below37() {
        for (;;) {
            const std::uint32_t r = next32() >> 26;
            if (r < 37) return static_cast<int>(r);
        }
    }

private:
    static constexpr int kShift = 397;
    static constexpr std::uint32_t kMatrix = 0x9908b0dfu;
    static constexpr std::uint32_t kUpper = 0x80000000u;
    static constexpr std::uint32_t kLower = 0x7fffffffu;

    static std::uint32_t twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & kUpper) | (lower & kLower);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }

    void regenerate() {
        int k = 0;
        for (; k < kWords - kShift; ++k) words[k] = twist(words[k], words[k + 1], words[k + kShift]);
        for (; k < kWords - 1; ++k)
            words[k] = twist(words[k], words[k + 1], words[k + kShift - kWords]);
        words[kWords - 1] = twist(words[kWords - 1], words[0], words[kShift - 1]);
        index = 0;
    }
};

}  // namespace orv::strategy::estimates
