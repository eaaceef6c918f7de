/*
 * Credits a winning spin to the balance and decides whether the cycle is over. win_by_level picks
 * the handler from the level, the handler works out the return and passes it to credit, and from
 * level 3 up cycle_recovery then compares the new balance with last_balance. Crediting has to come
 * first, or the win would not count towards recovery.
 */
#include "strategy/variants/settlement.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/table/ladder_1a.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {

using namespace pyops;

namespace {

// units * base_unit, units an int: a credit in base units of the unrounded base_unit.
object units_of_base(const Session& s, handle units) { return mul(units, s.base_unit); }

}  // namespace

void credit(Session& s, handle x) {
    s.balance = add(s.balance, round2(x));
    // The sum is rounded again because adding two rounded floats can leave a residue, as 0.1 + 0.2
    // does.
    s.balance = round2(s.balance);
}

bool cycle_recovery(Session& s) {
    // Equality also ends the cycle; below last_balance nothing changes and the level stays.
    if (!ge(s.balance, s.last_balance)) return false;
    s.last_balance = round2(s.balance);
    s.level = 1;
    s.can_i_repeat = false;
    s.Level_pause = 1;
    return true;
}

void win_settlement_low(Session& s) {
    using ladder_1a::fixed_levels;
    if (s.level == 1) {
        credit(s, units_of_base(s, integer(fixed_levels[0].inner)));
        s.last_balance = round2(s.balance);
        s.win_from_first_level = true;
        s.Level_pause = 1;
    } else if (s.level == 2) {
        credit(s, units_of_base(s, integer(fixed_levels[1].inner)));
        s.last_balance = round2(s.balance);
        s.level = 1;
        s.Level_pause = 1;
    } else if (s.level == 3) {
        // Set before cycle_recovery, which clears it again when the cycle ends.
        s.can_i_repeat = true;
        credit(s, units_of_base(s, integer(ladder_1a::paid_units(fixed_levels[2], is_inner_number(s)))));
        cycle_recovery(s);
    }
}

void win_settlement_doubling(Session& s) {
    s.can_i_double = false;
    // At level 4 the scale is 2, so an inner number returns 108 units and an edge number 90.
    object scale = pyops::pow(integer(2), integer(s.level - 3));
    object units = mul(integer(ladder_1a::paid_units(ladder_1a::doubling_base, is_inner_number(s))), scale);
    credit(s, units_of_base(s, units));
    cycle_recovery(s);
}

void win_settlement_high(Session& s) {
    s.can_i_double = false;
    double factor = !s.middle_coin          ? five_corner_payout
                    : is_inner_number(s)    ? inner_number_payout
                                            : edge_number_payout;
    credit(s, mul(real(factor), s.bet_amount));
    cycle_recovery(s);
}

void win_by_level(Session& s, void (*high)(Session&)) {
    s.pause_possibility = false;
    if (s.level >= 4)
        high(s);
    else
        win_settlement_low(s);
}

}  // namespace orv::strategy
