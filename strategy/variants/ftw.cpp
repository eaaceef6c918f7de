// "Orv Tandrel Pim F.T.W.": corners only, on a number set chosen from the
// table's latest results and changed over after a loss on the outer column
// it leaves uncovered.  After such a change (`exchange`) the whole stake is
// placed afresh on the new set's corners instead of repeating the chips that
// lie on the old ones.  The "Agressive" ladder stakes 20, 25 and 29 units and
// then doubles; the "Conservative" one adds the drawdown stakes of level 3
// and the re-based stakes from level 4.
#include "strategy/variants/arms.hpp"
#include "strategy/variants/conservative.hpp"
#include "strategy/variants/variant_loops.hpp"
#include "strategy/variants/number_set_choice.hpp"
#include "strategy/table/number_sets.hpp"
#include "strategy/variants/settlement.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

using arms::refused;
using arms::repeat_or_double_refused;
using arms::units;

// ---- Steps shared by both ladders ---------------------------------------
// Each sets bet_amount, runs its stop test and places; true when refused.
// The arm deducts the stake afterwards.

// Level 1 without exchange: 20 units, the previous level-1 win's stake
// repeated, or placed afresh.
bool level_1_refused(Session& s) {
    if (refused(s, units(s, 20), StopForm::TwentyNineUnit)) return true;
    if (s.win_from_first_level)
        repeat_stake(s, RepeatForm::Plain);
    else
        optimized_corner_placement(s, optimized_forms::whole_stake);
    return false;
}

// k units spread afresh over the five main corners (levels 1 and 2 with exchange).
bool main_corners_afresh_refused(Session& s, long k) {
    if (refused(s, units(s, k), StopForm::TwentyNineUnit)) return true;
    optimized_corner_placement(s, optimized_forms::whole_stake);
    return false;
}

// Level 2 without exchange: the 20 units repeated, one unit more on each main corner.
bool level_2_refused(Session& s) {
    if (refused(s, units(s, 25), StopForm::TwentyNineUnit)) return true;
    repeat_stake(s, RepeatForm::Paced);
    corner_placement(s, corner_forms::unit_main);
    return false;
}

// Level 3 without exchange: the 25 units repeated and one unit on each
// middle corner, or, after a level-3 win, the 29 units repeated as they lie.
bool level_3_refused(Session& s) {
    if (refused(s, units(s, 29), StopForm::TwentyNineUnit)) return true;
    repeat_stake(s, RepeatForm::Paced);
    if (!s.can_i_repeat) corner_placement(s, corner_forms::unit_middle);
    return false;
}

// Level 4 and higher with exchange: round(2 * bet_amount, 2), or bet_amount
// kept when can_i_double is false (never so here: the win at level 4 or
// higher that clears it also clears exchange).
object doubled_stake(const Session& s) {
    return s.can_i_double ? round2(mul(integer(2), s.bet_amount)) : s.bet_amount;
}

// Level 4 and higher with exchange: the doubled stake placed afresh as the
// 29-unit layout, 25/29 of it on the main corners and 1/29 on each middle
// corner.
bool pattern_afresh_refused(Session& s) {
    if (refused(s, doubled_stake(s), StopForm::TwentyNineUnit)) return true;
    optimized_corner_placement(s, optimized_forms::twenty_five_29ths);
    corner_placement(s, corner_forms::stake_29th_middle);
    return false;
}

// Levels 1 and 2, the first four arms of both ladders' chains (without,
// then with exchange).  The "Conservative" ladder marks the 29-unit pattern
// (middle_coin) as its level-1 stakes start.
enum class MiddleCoin { Kept, MarkedAtLevel1 };
bool level_1_or_2_refused(Session& s, MiddleCoin middle_coin) {
    if (s.level == 1) {
        if (middle_coin == MiddleCoin::MarkedAtLevel1) s.middle_coin = true;
        if (!s.exchange) return level_1_refused(s);
        return main_corners_afresh_refused(s, 20);  // not reached: exchange follows a loss
    }
    if (!s.exchange) return level_2_refused(s);
    return main_corners_afresh_refused(s, 25);
}

// The arm of either ladder: levels 1 and 2 shared, the higher levels the
// ladder's own (`higher`, true when refused), then the deduction.
Stake ladder_arm(Session& s, MiddleCoin middle_coin, bool (*higher)(Session&)) {
    bool refused_stake = s.level == 1 || s.level == 2 ? level_1_or_2_refused(s, middle_coin) : higher(s);
    if (refused_stake) return Stake::Refused;
    settle_stake(s);
    return Stake::Placed;
}

// ---- "Agressive" ----------------------------------------------------------

// Levels 3 and higher; true when refused.
bool agressive_higher_refused(Session& s) {
    if (s.level == 3 && !s.exchange) return level_3_refused(s);
    if (s.level == 3) {
        if (refused(s, units(s, 29), StopForm::TwentyNineUnit)) return true;
        optimized_corner_placement(s, optimized_forms::twenty_five_29ths);
        // can_i_repeat is never set here: a level-2 loss led to this arm.
        if (!s.can_i_repeat) corner_placement(s, corner_forms::unit_middle);
        return false;
    }
    if (!s.exchange) return repeat_or_double_refused(s, StopForm::TwentyNineUnit);
    return pattern_afresh_refused(s);
}

Stake agressive_arm(Session& s) { return ladder_arm(s, MiddleCoin::Kept, agressive_higher_refused); }

// Level 4 and higher of the "Agressive" loop, pause_possibility already
// cleared: the 29-unit layout's return, 54/29 of the stake on an inner
// number, 45/29 on an edge number.
void win_settlement_ftw_high(Session& s) {
    s.can_i_double = false;
    double factor = is_inner_number(s) ? inner_number_payout : edge_number_payout;
    credit(s, mul(real(factor), s.bet_amount));
    cycle_recovery(s);
}

void agressive_win(Session& s) { win_by_level(s, win_settlement_ftw_high); }

// ---- "Conservative" -------------------------------------------------------

// Level 3 with exchange and no drawdown stake: 29 units placed afresh.
bool level_3_afresh_refused(Session& s) {
    if (refused(s, units(s, 29), StopForm::TwentyNineUnit)) return true;
    if (s.can_i_repeat) {  // not reached: a level-2 loss led to this arm
        corner_placement(s, corner_forms::five_units_main);
    } else {
        optimized_corner_placement(s, optimized_forms::base_unit);
        corner_placement(s, corner_forms::unit_middle);
    }
    return false;
}

// Levels 3 and higher; true when refused.
bool conservative_higher_refused(Session& s) {
    if (s.level == 3) {
        if (drawdown_stake(s, TenUnitPlacement::OptimizedPlacement)) return false;
        return s.exchange ? level_3_afresh_refused(s) : level_3_refused(s);
    }
    if (!s.exchange) {
        if (!s.conservative_mode) return repeat_or_double_refused(s, StopForm::TwentyNineUnit);
        if (rebased_refused(s, rebase_forms::five_corner, StopForm::FiveCorner)) return true;
        optimized_corner_placement(s, optimized_forms::whole_stake);
        return false;
    }
    if (s.conservative_mode) {
        if (rebased_refused(s, rebase_forms::twenty_nine_unit, StopForm::TwentyNineUnit)) return true;
        optimized_corner_placement(s, optimized_forms::twenty_five_29ths);
        corner_placement(s, corner_forms::new_base_unit_middle);
        return false;
    }
    if (s.middle_coin) return pattern_afresh_refused(s);
    // After a five-corner re-base: the doubled stake spread afresh over the
    // main corners only.
    if (refused(s, doubled_stake(s), StopForm::FiveCorner)) return true;
    optimized_corner_placement(s, optimized_forms::whole_stake);
    return false;
}

Stake conservative_arm(Session& s) {
    return ladder_arm(s, MiddleCoin::MarkedAtLevel1, conservative_higher_refused);
}

void conservative_win(Session& s) { win_by_level(s, win_settlement_high); }

}  // namespace

const Loop ftw_agressive{
    .scan_place = ScanPlace::InsideWindow,
    .number_set_scan = number_set_scan,
    .stake_arm = agressive_arm,
    .win_settlement = agressive_win,
    .loss_form = LossForm::WithDouble,
    .set_switch = number_set_switch,
};

const Loop ftw_conservative{
    .scan_place = ScanPlace::BeforeOpening,
    .number_set_scan = number_set_scan,
    .stake_arm = conservative_arm,
    .win_settlement = conservative_win,
    .loss_form = LossForm::WithDouble,
    .conservative_check = conservative_check,
    .set_switch = number_set_switch,
};

}  // namespace orv::strategy
