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
//
// below37() is random.choice(range(37)) of the standard module: the top 6
// bits of one output (getrandbits(6)), drawn again while they are 37 or
// more.  It works from a buffer: the accepted draws of the rest of the
// current block, picked out without branches, each with the index that
// follows it, so the state after any number of draws is known exactly.
//
// The block work -- the twist, and the picking out of a block's draws -- is
// done here one word at a time, or eight at a time with AVX2 (use(Refill::
// avx2), where avx2::supported()); both give the same numbers and states.
#pragma once

#include "strategy/estimates/mt19937_avx2.hpp"

#include <cstdint>

namespace orv::strategy::estimates {

class Mt19937 {
public:
    static constexpr int kWords = 624;
    static constexpr int kShift = 397;
    static constexpr std::uint32_t kMatrix = 0x9908b0dfu;
    static constexpr std::uint32_t kUpper = 0x80000000u;
    static constexpr std::uint32_t kLower = 0x7fffffffu;
    static constexpr std::uint32_t kTemperB = 0x9d2c5680u;
    static constexpr std::uint32_t kTemperC = 0xefc60000u;

    // How the block work is done.
    enum class Refill { scalar, avx2 };
    // Refill::avx2 only where avx2::supported().
    void use(Refill refill) { refill_ = refill; }

    // The state as the interpreter lays it out.
    void set_state(const std::uint32_t (&words)[kWords], int index) {
        for (int i = 0; i < kWords; ++i) words_[i] = words[i];
        index_ = index;
        next_ = end_ = 0;
    }
    void get_state(std::uint32_t (&words)[kWords], int& index) const {
        for (int i = 0; i < kWords; ++i) words[i] = words_[i];
        index = position();
    }
    // The index of the state, without the words.
    int position() const { return next_ > 0 ? after_[next_ - 1] : index_; }

    int below37() {
        if (next_ == end_) refill();
        return draws_[next_++];
    }

    // The next 32-bit output, getrandbits(32).
    std::uint32_t next32() {
        settle();
        if (index_ >= kWords) next_block();
        return temper(words_[index_++]);
    }

private:
    static std::uint32_t temper(std::uint32_t y) {
        y ^= y >> 11;
        y ^= (y << 7) & kTemperB;
        y ^= (y << 15) & kTemperC;
        y ^= y >> 18;
        return y;
    }

    static std::uint32_t twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & kUpper) | (lower & kLower);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
    }

    void next_block() {
#if ORV_DRAWS_AVX2
        if (refill_ == Refill::avx2) {
            avx2::twist(words_);
            index_ = 0;
            return;
        }
#endif
        int k = 0;
        for (; k < kWords - kShift; ++k) words_[k] = twist(words_[k], words_[k + 1], words_[k + kShift]);
        for (; k < kWords - 1; ++k) words_[k] = twist(words_[k], words_[k + 1], words_[k + kShift - kWords]);
        words_[kWords - 1] = twist(words_[kWords - 1], words_[0], words_[kShift - 1]);
        index_ = 0;
    }

    // Index after the draws handed out, buffer emptied.
    void settle() {
        if (next_ > 0) index_ = after_[next_ - 1];
        next_ = end_ = 0;
    }

    // The accepted draws from the index on, to the end of the block; when
    // there are none, the rest of the block is used up and the next one made.
    void refill() {
        settle();
        for (;;) {
            if (index_ >= kWords) next_block();
            const int n = pick_below37();
            if (n > 0) {
                end_ = n;
                return;
            }
            index_ = kWords;
        }
    }

    // The accepted draws of the words from the index on into the buffer; their number.
    int pick_below37() {
#if ORV_DRAWS_AVX2
        if (refill_ == Refill::avx2) return avx2::pick_below37(words_, index_, draws_, after_);
#endif
        int n = 0;
        for (int i = index_; i < kWords; ++i) {
            const std::uint32_t r = temper(words_[i]) >> 26;
            draws_[n] = static_cast<std::uint8_t>(r);
            after_[n] = static_cast<std::uint16_t>(i + 1);
            n += r < 37u;
        }
        return n;
    }

    // Each array has room beyond its kWords entries for the vector code.
    static constexpr int kSize = kWords + avx2::kRoom;
    std::uint32_t words_[kSize] = {};
    int index_ = kWords;
    int next_ = 0;  // draws_[next_] is the next draw handed out
    int end_ = 0;
    Refill refill_ = Refill::scalar;
    std::uint8_t draws_[kSize] = {};
    std::uint16_t after_[kSize] = {};
};

}  // namespace orv::strategy::estimates
