// Win settlement of the "Orv Tandrel Pim" loops: the layout's return credited
// to the balance, and the end of the cycle once the balance is restored.
#pragma once

#include "strategy/state/state.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {

// Return factors of a whole stake: 54/29 and 45/29 for the 29-unit layout, 9/5 for five corners.
inline constexpr double inner_number_payout = 1.8620689655172413;
inline constexpr double edge_number_payout = 1.5517241379310345;
inline constexpr double five_corner_payout = 1.8;

// The edge test on the spin's result and the session's covered list.
inline bool is_inner_number(const Session& s) { return is_inner_number(s.result, s.winning_numbers); }

// balance += round(x, 2); balance = round(balance, 2).
void credit(Session& s, py::handle x);

// When balance >= last_balance: last_balance = round(balance, 2), level 1,
// can_i_repeat false, Level_pause 1.  True when the cycle ended.
bool cycle_recovery(Session& s);

// Levels 1 to 3 of every "Orv Tandrel Pim" loop.
void win_settlement_low(Session& s);
// Level 4 and higher of the 1A/1B "Agressive" loop: 54 or 45 times 2 ** (level - 3) units.
void win_settlement_doubling(Session& s);
// Level 4 and higher of the "Conservative" loops: factors of bet_amount chosen by middle_coin.
void win_settlement_high(Session& s);

// A win as the loops settle it: pause_possibility cleared, then
// win_settlement_low at levels 1 to 3 and `high` from level 4.
void win_by_level(Session& s, void (*high)(Session&));

}  // namespace orv::strategy
