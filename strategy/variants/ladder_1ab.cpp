// "Orv Tandrel Pim 1A" and "1B": the "Agressive" ladder (20 units straight up,
// then the main and the middle corners added, then the whole stake repeated
// and doubled) and the "Conservative" ladder (corners only, drawdown stakes at
// level 3, re-based stakes from level 4).
#include "strategy/variants/arms.hpp"
#include "strategy/variants/conservative.hpp"
#include "strategy/table/ladder_1a.hpp"
#include "strategy/variants/variant_loops.hpp"
#include "strategy/variants/settlement.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

using arms::refused;
using arms::repeat_or_double_refused;
using arms::units;

// Each branch calls refused before it places its stake, so a refusal returns with nothing placed
// by that branch and without reaching settle_stake. A new branch has to keep this order.
Stake agressive_arm(Session& s) {
    using ladder_1a::fixed_levels;
    if (s.level == 1) {
        if (refused(s, units(s, fixed_levels[0].stake), StopForm::StraightUp)) return Stake::Refused;
        // win_settlement_low sets win_from_first_level on a level 1 win, when the last layout was
        // the level 1 one and can simply be repeated. Otherwise the layout is placed afresh.
        if (s.win_from_first_level)
            repeat_stake(s, RepeatForm::Plain);
        else
            straight_up_placement(s);
    } else if (s.level == 2) {
        if (refused(s, units(s, fixed_levels[1].stake), StopForm::StraightUp)) return Stake::Refused;
        repeat_stake(s, RepeatForm::Paced);
        corner_placement(s, corner_forms::unit_main);
    } else if (s.level == 3) {
        if (refused(s, units(s, fixed_levels[2].stake), StopForm::StraightUp)) return Stake::Refused;
        repeat_stake(s, RepeatForm::Paced);
        // A level 3 win that leaves the balance below last_balance stays at level 3 with
        // can_i_repeat true. The repeated stake then already holds the middle corners, and adding
        // them again would enlarge it.
        if (!s.can_i_repeat) corner_placement(s, corner_forms::unit_middle);
    } else if (!s.can_i_double) {
        if (refused(s, s.bet_amount, StopForm::DoubledStraightUp)) return Stake::Refused;
        repeat_stake(s, RepeatForm::Plain);
    } else {
        // The exponent counts from level 3: level 4 stakes 2 times doubling_base, level 5 stakes 4
        // times. win_settlement_doubling scales its credit by the same power, so the two must
        // change together.
        object doubled = mul(mul(pyops::pow(integer(2), integer(s.level - 3)), integer(ladder_1a::doubling_base.stake)),
                             round2(s.base_unit));
        if (refused(s, doubled, StopForm::DoubledStraightUp)) return Stake::Refused;
        repeat_and_double(s);
    }
    settle_stake(s);
    return Stake::Placed;
}

Stake conservative_arm(Session& s) {
    if (s.level == 1) {
        // Level 4 and higher read this flag back, here for the layout and in win_settlement_high
        // for the payout factor.
        s.middle_coin = true;
        if (refused(s, units(s, 20), StopForm::TwentyNineUnit)) return Stake::Refused;
        if (s.win_from_first_level)
            repeat_stake(s, RepeatForm::Plain);
        else
            optimized_corner_placement(s, optimized_forms::whole_stake);
    } else if (s.level == 2) {
        if (refused(s, units(s, 25), StopForm::TwentyNineUnit)) return Stake::Refused;
        repeat_stake(s, RepeatForm::Paced);
        corner_placement(s, corner_forms::unit_main);
    } else if (s.level == 3) {
        // A true return skips the 29-unit stake and goes straight to settle_stake.
        if (!drawdown_stake(s, TenUnitPlacement::CornerPlacement)) {
            // The product is rounded, not the unit: a base_unit of 0.333 gives 9.657 and so 9.66,
            // where rounding the unit first would give 9.57.
            object stake = round2(mul(integer(29), s.base_unit));
            if (refused(s, stake, StopForm::TwentyNineUnit)) return Stake::Refused;
            repeat_stake(s, RepeatForm::Paced);
            if (!s.can_i_repeat) corner_placement(s, corner_forms::unit_middle);
        }
    } else if (s.conservative_mode) {
        if (rebased_refused(s, rebase_forms::five_corner, StopForm::FiveCorner)) return Stake::Refused;
        optimized_corner_placement(s, optimized_forms::whole_stake);
    } else {
        StopForm layout = s.middle_coin ? StopForm::TwentyNineUnit : StopForm::FiveCorner;
        if (repeat_or_double_refused(s, layout)) return Stake::Refused;
    }
    settle_stake(s);
    return Stake::Placed;
}

void agressive_win(Session& s) { win_by_level(s, win_settlement_doubling); }
void conservative_win(Session& s) { win_by_level(s, win_settlement_high); }

}  // namespace

const Loop agressive_1ab{
    .stake_arm = agressive_arm,
    .win_settlement = agressive_win,
    .loss_form = LossForm::WithDouble,
};

const Loop conservative_1ab{
    .stake_arm = conservative_arm,
    .win_settlement = conservative_win,
    .loss_form = LossForm::WithDouble,
    .conservative_check = conservative_check,
};

}  // namespace orv::strategy
