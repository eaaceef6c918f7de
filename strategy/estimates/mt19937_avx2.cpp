#include "strategy/estimates/mt19937_avx2.hpp"

#include "strategy/estimates/mt19937.hpp"

#if ORV_DRAWS_AVX2
#include <immintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#if defined(_MSC_VER) && defined(__clang__)
// clang-cl's immintrin.h leaves out the instruction sets that the compile
// flags do not enable.
#include <smmintrin.h>
#include <avxintrin.h>
#include <avx2intrin.h>
#endif

// GCC and Clang compile intrinsics only inside functions that enable their
// instructions; MSVC allows them anywhere.
#if defined(__GNUC__) || defined(__clang__)
#define ORV_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define ORV_TARGET_AVX2
#endif
#endif

namespace orv::strategy::estimates::avx2 {

#if ORV_DRAWS_AVX2
namespace {

constexpr int kWords = Mt19937::kWords;
constexpr int kLanes = 8;

#if defined(_MSC_VER)
// AVX2 in the processor (leaf 7), and YMM state saved by the operating
// system (OSXSAVE, then XCR0 bits 1 and 2).  Clang's _xgetbv needs XSAVE.
#if defined(__clang__)
__attribute__((target("xsave")))
#endif
bool processor_runs_avx2() {
    int info[4];
    __cpuid(info, 0);
    if (info[0] < 7) return false;
    __cpuid(info, 1);
    const bool osxsave = ((info[2] >> 27) & 1) != 0, avx = ((info[2] >> 28) & 1) != 0;
    if (!osxsave || !avx || (_xgetbv(0) & 6) != 6) return false;
    __cpuidex(info, 7, 0);
    return ((info[1] >> 5) & 1) != 0;
}
#else
// The compiler's run-time check includes the operating system's support.
bool processor_runs_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

// For each mask of eight lanes, the lanes set in it in order (then 0s), and
// how many there are: the shuffle that moves the accepted draws to the front.
struct Compaction {
    std::uint8_t lanes[256][kLanes];
    std::uint8_t count[256];
};

constexpr Compaction make_compaction() {
    Compaction c{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            if ((mask >> lane) & 1) c.lanes[mask][n++] = static_cast<std::uint8_t>(lane);
        }
        c.count[mask] = static_cast<std::uint8_t>(n);
    }
    return c;
}

constexpr Compaction kCompaction = make_compaction();

ORV_TARGET_AVX2 inline __m256i load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Lanes 0 to count-1 all ones, the others 0.
ORV_TARGET_AVX2 inline __m256i first_lanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Mt19937::twist, lane by lane.  (References: 32-bit MSVC cannot pass
// aligned vectors by value.)
ORV_TARGET_AVX2 inline __m256i twisted(const __m256i& upper, const __m256i& lower, const __m256i& far) {
    const __m256i y = _mm256_or_si256(_mm256_and_si256(upper, _mm256_set1_epi32(static_cast<int>(Mt19937::kUpper))),
                                      _mm256_and_si256(lower, _mm256_set1_epi32(static_cast<int>(Mt19937::kLower))));
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(y, 31), 31);  // all ones where y is odd
    const __m256i matrix = _mm256_and_si256(odd, _mm256_set1_epi32(static_cast<int>(Mt19937::kMatrix)));
    return _mm256_xor_si256(_mm256_xor_si256(far, _mm256_srli_epi32(y, 1)), matrix);
}

// words[k] = twist(words[k], words[k + 1], words[k + far_offset]) for k in
// [from, to), in order.  Eight at a time is the same as one at a time as
// long as no group reads a word it writes: the far words lie 227 or more
// away, and each word's successor is still the old one.
ORV_TARGET_AVX2 void twist_range(std::uint32_t* words, int from, int to, int far_offset) {
    int k = from;
    for (; k + kLanes <= to; k += kLanes) {
        const __m256i next = twisted(load(words + k), load(words + k + 1), load(words + k + far_offset));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + k), next);
    }
    if (k < to) {
        const __m256i next = twisted(load(words + k), load(words + k + 1), load(words + k + far_offset));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(words + k), first_lanes(to - k), next);
    }
}

// The top six bits of each word tempered.  The temper's last step,
// y ^= y >> 18, leaves bits 26 to 31 as they are.
ORV_TARGET_AVX2 inline __m256i top6_tempered(const __m256i& word) {
    __m256i y = word;
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), _mm256_set1_epi32(static_cast<int>(Mt19937::kTemperB))));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), _mm256_set1_epi32(static_cast<int>(Mt19937::kTemperC))));
    return _mm256_srli_epi32(y, 26);
}

}  // namespace

bool supported() {
    static const bool runs = processor_runs_avx2();  // a processor feature: no interpreter object
    return runs;
}

ORV_TARGET_AVX2 void twist(std::uint32_t* words) {
    constexpr int kFirst = kWords - Mt19937::kShift;  // words whose far word is still the old one
    twist_range(words, 0, kFirst, Mt19937::kShift);
    // The last word's successor is the new first word.
    words[kWords] = words[0];
    twist_range(words, kFirst, kWords, -kFirst);
#if defined(_MSC_VER) && !defined(__clang__)
    _mm256_zeroupper();  // GCC and Clang add this themselves
#endif
}

ORV_TARGET_AVX2 int pick_below37(const std::uint32_t* words, int from, std::uint8_t* draws, std::uint16_t* after) {
    const __m256i limit = _mm256_set1_epi32(37);
    __m128i next_index = _mm_set1_epi16(static_cast<short>(from + 1));
    int n = 0;
    for (int i = from; i < kWords; i += kLanes) {
        const __m256i r = top6_tempered(load(words + i));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, r))));
        if (kWords - i < kLanes) mask &= (1u << (kWords - i)) - 1;  // lanes past the block
        const __m128i lanes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompaction.lanes[mask]));
        // The eight results as bytes in order (each is below 64), the accepted ones to the front.
        const __m128i halves = _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        const __m128i bytes = _mm_packus_epi16(halves, halves);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(draws + n), _mm_shuffle_epi8(bytes, lanes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(after + n), _mm_add_epi16(_mm_cvtepu8_epi16(lanes), next_index));
        next_index = _mm_add_epi16(next_index, _mm_set1_epi16(kLanes));
        n += kCompaction.count[mask];
    }
#if defined(_MSC_VER) && !defined(__clang__)
    _mm256_zeroupper();
#endif
    return n;
}

#else

bool supported() { return false; }

#endif

}  // namespace orv::strategy::estimates::avx2
