#include "strategy/variants/conservative.hpp"

#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"
#include "strategy/host/host.hpp"

namespace orv::strategy {

using namespace pyops;

namespace {

// The net win of the next stake as the check weighs it, left to right:
// (-bet_amount) + round(1.8 * bet_amount, 2) on the win side,
// (-2 * bet_amount) + round(3.6 * bet_amount, 2) on the loss side.
object weighed_net_win(const Session& s, Settled side) {
    bool win = side == Settled::Win;
    object staked = win ? neg(s.bet_amount) : mul(integer(-2), s.bet_amount);
    object returned = round2(mul(real(win ? 1.8 : 3.6), s.bet_amount));
    return add(staked, returned);
}

}  // namespace

void conservative_check(Session& s, Settled side) {
    s.conservative_mode = false;
    s.difference = sub(s.last_balance, s.balance);
    s.difference = round2(s.difference);
    if (s.level < 4) return;
    if (gt(weighed_net_win(s, side), s.difference)) s.conservative_mode = true;
}

void conservative_rebase(Session& s, const RebaseForm& form) {
    if (form.clears_middle_coin) s.middle_coin = false;
    s.difference = host::nearest_multiple_of_4(s, s.base_unit, s.difference);
    s.new_base_unit = truediv(s.difference, real(form.divisor));
    s.new_base_unit = round2(s.new_base_unit);
    s.bet_amount = mul(integer(form.multiplier), s.new_base_unit);
    s.bet_amount = round2(s.bet_amount);
}

bool rebased_refused(Session& s, const RebaseForm& form, StopForm stop) {
    conservative_rebase(s, form);
    return limit_break(s, stop) == Limit::Break;
}

namespace {

// round(last_balance - balance, 2), computed afresh for each test.
object deficit(const Session& s) { return round2(sub(s.last_balance, s.balance)); }

object base_units(const Session& s, long k) { return round2(mul(integer(k), s.base_unit)); }

// deficit <= round(k * base_unit, 2), the deficit computed first.
bool deficit_within(const Session& s, long k) {
    object d = deficit(s);
    object bound = base_units(s, k);
    return le(d, bound);
}

}  // namespace

bool drawdown_stake(Session& s, TenUnitPlacement ten_units) {
    if (!deficit_within(s, 7)) return false;
    if (deficit_within(s, 4)) {
        s.bet_amount = base_units(s, 5);
        corner_placement(s, corner_forms::unit_main);
    } else {
        s.bet_amount = base_units(s, 10);
        if (ten_units == TenUnitPlacement::CornerPlacement)
            corner_placement(s, corner_forms::two_units_main);
        else
            optimized_corner_placement(s, optimized_forms::whole_stake);
    }
    return true;
}

}  // namespace orv::strategy
