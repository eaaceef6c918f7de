// "Orv Dacro Tandrel Pim 1A", "1B" and "F.T.W.": stakes on the five main
// corners only, 20 and 30 units, then from level 3 a recovery stake (the sum
// of the stakes placed since the last win, divided by 0.8, rounded up to
// whole blocks of five units); every win returns to level 1.  The F.T.W. loop
// chooses its set from the latest results and moves it after a loss by the
// column of the result.
#include "strategy/host/host.hpp"
#include "strategy/variants/arms.hpp"
#include "strategy/variants/variant_loops.hpp"
#include "strategy/variants/number_set_choice.hpp"
#include "strategy/table/number_sets.hpp"
#include "strategy/variants/settlement.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

using arms::refused;
using arms::units;

// bet_amount = nearest_multiple_of_5(base_unit, bet_amount_cumul / 0.8), the
// function looked up in the module's namespace.
void recovery_stake(Session& s) {
    s.bet_amount = truediv(s.bet_amount_cumul, real(0.8));
    s.bet_amount = host::nearest_multiple_of_5(s, s.base_unit, s.bet_amount);
}

// After every placed stake: bet_amount_cumul = round(bet_amount_cumul + bet_amount, 2).
void cumul_update(Session& s) {
    s.bet_amount_cumul = add(s.bet_amount_cumul, s.bet_amount);
    s.bet_amount_cumul = round2(s.bet_amount_cumul);
}

// A covered result: 36 or 54 units of the unrounded base unit at levels 1 and
// 2, 9/5 of the stake from level 3; level 1 again, the sum starts from 0.
void win_settlement_corners(Session& s) {
    s.pause_possibility = false;
    if (s.level == 1) {
        credit(s, mul(integer(36), s.base_unit));
        s.win_from_first_level = true;
        s.Level_pause = 1;
    } else if (s.level == 2) {
        credit(s, mul(integer(54), s.base_unit));
        s.level = 1;
        s.Level_pause = 1;
    } else {
        credit(s, truediv(mul(integer(9), s.bet_amount), real(5.0)));
        s.level = 1;
        s.Level_pause = 1;
    }
    s.bet_amount_cumul = integer(0);
}

// After every settled spin of the F.T.W. loop: an end row of column 3 (3, 36)
// puts the set on columns 2 and 3, one of column 1 (1, 34) on columns 1 and 2;
// an uncovered result other than 0, 2 and 35 (the outer column the set leaves
// out) swaps the set.
void number_set_switch_end_rows(Session& s) {
    auto is = [&](long n) { return eq(s.result, integer(n)); };
    auto is_not = [&](long n) { return ne(s.result, integer(n)); };
    if (is(3) || is(36)) {
        s.winning_numbers = number_list(numbers_1B);
    } else if (is(1) || is(34)) {
        s.winning_numbers = number_list(numbers_1A);
    } else if (is_not(0) && is_not(2) && is_not(35) && !contains(s.winning_numbers, s.result)) {
        number_set_swap(s);
    }
}

// The arm of every level, the whole stake on the five main corners in
// `placement`'s form, under the five-corner stop test.
Stake dacro_arm(Session& s, const OptimizedForm& placement) {
    if (s.level == 1) {
        if (refused(s, units(s, 20), StopForm::FiveCorner)) return Stake::Refused;
        if (s.win_from_first_level)
            repeat_stake(s, RepeatForm::Plain);
        else
            optimized_corner_placement(s, placement);
    } else if (s.level == 2) {
        if (refused(s, units(s, 30), StopForm::FiveCorner)) return Stake::Refused;
        optimized_corner_placement(s, placement);
    } else {
        recovery_stake(s);
        if (limit_break(s, StopForm::FiveCorner) == Limit::Break) return Stake::Refused;
        optimized_corner_placement(s, placement);
    }
    settle_stake(s);
    return Stake::Placed;
}

Stake fixed_set_arm(Session& s) { return dacro_arm(s, optimized_forms::whole_stake); }
Stake ftw_arm(Session& s) { return dacro_arm(s, optimized_forms::corner_outer); }

}  // namespace

const Loop dacro_1ab{
    .stake_arm = fixed_set_arm,
    .cumul_update = cumul_update,
    .win_settlement = win_settlement_corners,
    .loss_form = LossForm::WithoutDouble,
};

const Loop dacro_ftw{
    .scan_place = ScanPlace::InsideWindow,
    .number_set_scan = number_set_scan,
    .stake_arm = ftw_arm,
    .cumul_update = cumul_update,
    .win_settlement = win_settlement_corners,
    .loss_form = LossForm::WithoutDouble,
    .set_switch = number_set_switch_end_rows,
};

}  // namespace orv::strategy
