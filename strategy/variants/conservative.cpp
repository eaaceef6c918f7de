#include "strategy/variants/conservative.hpp"

#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"
#include "strategy/host/host.hpp"

namespace orv::strategy {

using namespace pyops;

void conservative_check(Session& s, Settled side) {
    s.conservative_mode = false;
    s.difference = sub(s.last_balance, s.balance);
    s.difference = round2(s.difference);
    if (s.level < 4) return;
    object net = side == Settled::Win
                     ? add(neg(s.bet_amount), round2(mul(real(1.8), s.bet_amount)))
                     : add(mul(integer(-2), s.bet_amount), round2(mul(real(3.6), s.bet_amount)));
    if (gt(net, s.difference)) s.conservative_mode = true;
}

void conservative_rebase(Session& s, const RebaseForm& form) {
    if (form.clears_middle_coin) s.middle_coin = false;
    s.difference = host::nearest_multiple_of_4(s, s.base_unit, s.difference);
    s.new_base_unit = truediv(s.difference, real(form.divisor));
    s.new_base_unit = round2(s.new_base_unit);
    s.bet_amount = mul(integer(form.multiplier), s.new_base_unit);
    s.bet_amount = round2(s.bet_amount);
}

namespace {

// round(last_balance - balance, 2), computed afresh for each test.
object deficit(const Session& s) { return round2(sub(s.last_balance, s.balance)); }

object base_units(const Session& s, long k) { return round2(mul(integer(k), s.base_unit)); }

}  // namespace

bool drawdown_stake(Session& s, TenUnitPlacement ten_units) {
    if (!le(deficit(s), base_units(s, 7))) return false;
    if (le(deficit(s), base_units(s, 4))) {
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
