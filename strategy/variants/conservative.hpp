// The "Conservative" loops' deficit play: the check after every settled spin,
// the re-based stake it allows at level 4 and higher, and the small drawdown
// stakes of level 3.
#pragma once

#include "strategy/cycle/loop.hpp"
#include "strategy/placement/placement.hpp"

namespace orv::strategy {

// conservative_mode = whether the next stake at level 4 or higher is re-based;
// difference = round(last_balance - balance, 2).  The win side tests the net
// win of the same stake once more at 1.8, the loss side of the doubled stake.
void conservative_check(Session& s, Settled side);

// The re-based stake: difference rounded up to whole blocks of 4 base units,
// new_base_unit = round(difference / divisor, 2),
// bet_amount = round(multiplier * new_base_unit, 2).
struct RebaseForm {
    double divisor;
    long multiplier;
    bool clears_middle_coin;
};
namespace rebase_forms {
inline constexpr RebaseForm five_corner{4.0, 5, true};
inline constexpr RebaseForm twenty_nine_unit{16.0, 29, false};
}  // namespace rebase_forms
void conservative_rebase(Session& s, const RebaseForm& form);
// The re-based stake in `form`, then the stop test in `stop`: true when the
// stake is refused.
bool rebased_refused(Session& s, const RebaseForm& form, StopForm stop);

// Level 3 with a deficit of at most 7 base units: 5 base units (one per main
// corner, by corner_placement) up to 4 units of deficit, else 10 base units
// (two per main corner) placed in the loop's way.  Sets bet_amount and places
// the stake, with no stop test; the arm deducts it.  False, with nothing done,
// when the deficit is larger.
enum class TenUnitPlacement {
    CornerPlacement,   // corner_placement of round(2 * base_unit, 2) on the main corners
    OptimizedPlacement,  // optimized_corner_placement, whole-stake form
};
bool drawdown_stake(Session& s, TenUnitPlacement ten_units);

}  // namespace orv::strategy
