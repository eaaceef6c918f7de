// The stop test before every placement and the deduction after it.
#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy {

using namespace pyops;

object amount(const Session& s, const Amount& a) {
    object value = a.source == Source::BetAmount  ? s.bet_amount
                   : a.source == Source::BaseUnit ? s.base_unit
                                                  : s.new_base_unit;
    // Multiplying comes before dividing, and rounding is left to the end: a bet of 58 with times
    // 25 and divisor 29.0 gives 1450 / 29.0 = 50.0.
    if (a.times != 1) value = mul(integer(a.times), value);
    if (a.divided_by != 0) value = truediv(value, real(a.divided_by));
    return round2(value);
}

namespace {

// X of the form: what the stake puts on one position.
object per_position(const Session& s, StopForm form) {
    switch (form) {
        case StopForm::StraightUp:
            return round2(s.base_unit);
        case StopForm::DoubledStraightUp:
            // The unit is rounded before it is scaled, and the product is not rounded again. At
            // level 3 the factor is 1, at level 5 it is 4.
            return mul(pyops::pow(integer(2), integer(s.level - 3)), round2(s.base_unit));
        case StopForm::TwentyNineUnit:
            return round2(truediv(mul(integer(5), s.bet_amount), integer(29)));
        case StopForm::FiveCorner:
            return round2(truediv(s.bet_amount, real(5.0)));
    }
    return object();  // not reached
}

const object& table_maximum(const Session& s, StopForm form) {
    return form == StopForm::StraightUp || form == StopForm::DoubledStraightUp ? s.max_straight_up
                                                                               : s.max_corner;
}

}  // namespace

Limit limit_break(const Session& s, StopForm form) {
    object after = sub(s.balance, s.bet_amount);
    object floor = sub(s.initial_balance, s.max_loss);
    // Both tests are strict, so landing exactly on the floor or the table maximum still gives Go.
    // With an initial balance of 150 and a max_loss of 70 the floor is 80: from 100, a bet of 20
    // passes and 21 breaks.
    if (lt(after, floor)) return Limit::Break;
    if (gt(per_position(s, form), table_maximum(s, form))) return Limit::Break;
    return Limit::Go;
}

void settle_stake(Session& s) {
    object stake = round2(s.bet_amount);
    s.balance = sub(s.balance, stake);
    // The difference is rounded as well as the stake, because subtracting two rounded floats can
    // leave a binary residue that would build up over the spins.
    s.balance = round2(s.balance);
}

}  // namespace orv::strategy
