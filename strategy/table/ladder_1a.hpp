// The "Agressive" ladder of "Orv Tandrel Pim 1A" (and 1B) in base units: the
// one table that the live loop and its settlements, and the simulated
// sessions (over the interpreter's objects and in native numbers), read.
//
// Levels 1 to 3 stand in the table.  From level 4 on every amount is level
// 3's times 2^(level-3), the power and the units multiplied first as exact
// ints, and a win resets only when it restores the balance.  Stakes are
// units of round(base_unit, 2); payouts are units of the unrounded
// base_unit, by the kind of winning number (inner, or edge: the first two
// and the last two of the covered list).  The payouts of levels 1 to 3 are
// also those of every "Orv Tandrel Pim" loop's low settlement.
#pragma once

#include <array>

namespace orv::strategy::ladder_1a {

struct Level {
    long long stake;   // units staked when the stake is set afresh
    long long inner;   // units paid for an inner number
    long long edge;    // units paid for an edge number
    bool win_resets;   // a win returns to level 1 (and sets last_balance) whatever the balance
};

inline constexpr std::array<Level, 3> fixed_levels = {{
    {20, 36, 36, true},
    {25, 45, 45, true},
    {29, 54, 45, false},
}};

inline constexpr int first_doubling_level = 4;

// The row from which the levels above are doubled.
inline constexpr const Level& doubling_base = fixed_levels[first_doubling_level - 2];

// The units a win at `row` pays, by the kind of number.
constexpr long long paid_units(const Level& row, bool inner) { return inner ? row.inner : row.edge; }

// Level `level`, 1 to 62 (where 54 * 2^(level-3) still fits an int64).
constexpr Level level_row(int level) {
    if (level < first_doubling_level) return fixed_levels[level - 1];
    const int shift = level - 3;
    return {doubling_base.stake << shift, doubling_base.inner << shift, doubling_base.edge << shift, false};
}

}  // namespace orv::strategy::ladder_1a
