// round(x, 2) on a double, exactly as the interpreter's float rounding gives
// it: the double nearest to x's exact binary value rounded to two decimals,
// an exact tie going to the even last digit; NaN and the infinities come back
// unchanged, and the sign of x is kept (a negative x that rounds to zero
// gives -0.0).
//
// Method: |x| = m * 2^e exactly, so 100|x| = 25m * 2^(e+2).  When e + 2 >= 0
// the value already has at most two decimals and x is its own result.
// Otherwise 25m is shifted right with round-half-even on the bits shifted
// out, which gives the integer q = round(100|x|) exactly; the result is the
// double nearest to q / 100.  For q <= 2^53 both q and 100 are exact doubles
// and one IEEE division is correctly rounded; larger q (|x| between about
// 9e13 and 4.5e15) take an integer division with its own rounding.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orv::strategy::estimates {

namespace detail {

inline int bit_length(std::uint64_t v) {
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// The double nearest to q / 100 for 2^53 < q < 2^59.
inline double nearest_hundredth(std::uint64_t q) {
    const int shift = 63 - bit_length(q);            // q << shift lies in [2^62, 2^63)
    const std::uint64_t scaled = q << shift;
    const std::uint64_t quotient = scaled / 100;     // above 2^55: more bits than a double holds
    const std::uint64_t remainder = scaled % 100;
    const int drop = bit_length(quotient) - 53;      // 3 or 4
    std::uint64_t mantissa = quotient >> drop;
    const std::uint64_t low = quotient & ((std::uint64_t{1} << drop) - 1);
    // Bits dropped, as a multiple of 1/100: compare them with half a unit.
    const std::uint64_t dropped = low * 100 + remainder;
    const std::uint64_t half = std::uint64_t{100} << (drop - 1);
    if (dropped > half || (dropped == half && (mantissa & 1))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), drop - shift);
}

}  // namespace detail

inline double round2(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased_exponent == 0x7ff) return x;  // NaN or infinity
    int exponent;
    if (biased_exponent == 0) {
        if (mantissa == 0) return x;  // +0.0 or -0.0
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased_exponent - 1075;
    }
    if (exponent >= -2) return x;  // 100x is a whole number
    const int shift = -(exponent + 2);
    const std::uint64_t hundredfold = mantissa * 25;  // below 2^58
    std::uint64_t q = 0;
    if (shift < 60) {
        q = hundredfold >> shift;
        const std::uint64_t rest = hundredfold & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }  // else: 100|x| < 2^58 * 2^-60, below one half: q = 0
    const double magnitude = q <= (std::uint64_t{1} << 53)
                                 ? static_cast<double>(q) / 100.0
                                 : detail::nearest_hundredth(q);
    return negative ? -magnitude : magnitude;
}

}  // namespace orv::strategy::estimates
