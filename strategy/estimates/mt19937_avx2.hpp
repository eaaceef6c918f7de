// The Mersenne Twister's block work with AVX2, eight words at a time: the
// twist of a block and the picking out of the draws of choice(range(37)),
// the same numbers as the scalar code of Mt19937 computes.  Compiled for
// x86 only (ORV_DRAWS_AVX2), with the instructions enabled for these
// functions alone; avx2::supported() tells whether this processor and its
// operating system can run them.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || (defined(_M_X64) && !defined(_M_ARM64EC)) || defined(_M_IX86)
#define ORV_DRAWS_AVX2 1
#else
#define ORV_DRAWS_AVX2 0
#endif

namespace orv::strategy::estimates::avx2 {

// Words of room after the 624 of a block that the functions below may read
// or write (values there are never used).
constexpr int kRoom = 8;

// True when the vector functions can run here (always false off x86).
bool supported();

#if ORV_DRAWS_AVX2
// The next block from `words` (624 words and kRoom more), in place.
void twist(std::uint32_t* words);

// The accepted draws of words[from] to words[623]: the top six bits of each
// tempered word that are below 37, in order, into draws[0..n), each with the
// index that follows its word into after[0..n); returns n.  Both buffers
// need room for 624 + kRoom entries.
int pick_below37(const std::uint32_t* words, int from, std::uint8_t* draws, std::uint16_t* after);
#endif

}  // namespace orv::strategy::estimates::avx2
