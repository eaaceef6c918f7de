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

// ---- "Agressive" ----------------------------------------------------------

Stake agressive_arm(Session& s) {
    if (s.level == 1 && !s.exchange) {
        if (level_1_refused(s)) return Stake::Refused;
    } else if (s.level == 1 && s.exchange) {  // not reached: exchange follows a loss
        if (main_corners_afresh_refused(s, 20)) return Stake::Refused;
    } else if (s.level == 2 && !s.exchange) {
        if (level_2_refused(s)) return Stake::Refused;
    } else if (s.level == 2 && s.exchange) {
        if (main_corners_afresh_refused(s, 25)) return Stake::Refused;
    } else if (s.level == 3 && !s.exchange) {
        if (level_3_refused(s)) return Stake::Refused;
    } else if (s.level == 3 && s.exchange) {
        if (refused(s, units(s, 29), StopForm::TwentyNineUnit)) return Stake::Refused;
        optimized_corner_placement(s, optimized_forms::twenty_five_29ths);
        // can_i_repeat is never set here: a level-2 loss led to this arm.
        if (!s.can_i_repeat) corner_placement(s, corner_forms::unit_middle);
    } else if (!s.exchange) {
        if (repeat_or_double_refused(s, StopForm::TwentyNineUnit)) return Stake::Refused;
    } else {
        if (pattern_afresh_refused(s)) return Stake::Refused;
    }
    settle_stake(s);
    return Stake::Placed;
}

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

Stake conservative_arm(Session& s) {
    if (s.level == 1 && !s.exchange) {
        s.middle_coin = true;
        if (level_1_refused(s)) return Stake::Refused;
    } else if (s.level == 1 && s.exchange) {  // not reached: exchange follows a loss
        s.middle_coin = true;
        if (main_corners_afresh_refused(s, 20)) return Stake::Refused;
    } else if (s.level == 2 && !s.exchange) {
        if (level_2_refused(s)) return Stake::Refused;
    } else if (s.level == 2 && s.exchange) {
        if (main_corners_afresh_refused(s, 25)) return Stake::Refused;
    } else if (s.level == 3 && !s.exchange) {
        if (!drawdown_stake(s, TenUnitPlacement::OptimizedPlacement) && level_3_refused(s))
            return Stake::Refused;
    } else if (s.level == 3 && s.exchange) {
        if (!drawdown_stake(s, TenUnitPlacement::OptimizedPlacement)) {
            if (refused(s, units(s, 29), StopForm::TwentyNineUnit)) return Stake::Refused;
            if (s.can_i_repeat) {  // not reached: a level-2 loss led to this arm
                corner_placement(s, corner_forms::five_units_main);
            } else {
                optimized_corner_placement(s, optimized_forms::base_unit);
                corner_placement(s, corner_forms::unit_middle);
            }
        }
    } else if (!s.exchange) {
        if (s.conservative_mode) {
            conservative_rebase(s, rebase_forms::five_corner);
            if (limit_break(s, StopForm::FiveCorner) == Limit::Break) return Stake::Refused;
            optimized_corner_placement(s, optimized_forms::whole_stake);
        } else if (repeat_or_double_refused(s, StopForm::TwentyNineUnit)) {
            return Stake::Refused;
        }
    } else if (s.conservative_mode) {
        conservative_rebase(s, rebase_forms::twenty_nine_unit);
        if (limit_break(s, StopForm::TwentyNineUnit) == Limit::Break) return Stake::Refused;
        optimized_corner_placement(s, optimized_forms::twenty_five_29ths);
        corner_placement(s, corner_forms::new_base_unit_middle);
    } else if (s.middle_coin) {
        if (pattern_afresh_refused(s)) return Stake::Refused;
    } else {
        // After a five-corner re-base: the doubled stake spread afresh over
        // the main corners only.
        if (refused(s, doubled_stake(s), StopForm::FiveCorner)) return Stake::Refused;
        optimized_corner_placement(s, optimized_forms::whole_stake);
    }
    settle_stake(s);
    return Stake::Placed;
}

void conservative_win(Session& s) { win_by_level(s, win_settlement_high); }

}  // namespace

const Loop ftw_agressive{
    "Orv Tandrel Pim F.T.W., Agressive",
    ScanPlace::InsideWindow,
    number_set_scan,
    agressive_arm,
    nullptr,
    agressive_win,
    LossForm::WithDouble,
    nullptr,
    number_set_switch,
};

const Loop ftw_conservative{
    "Orv Tandrel Pim F.T.W., Conservative",
    ScanPlace::BeforeOpening,
    number_set_scan,
    conservative_arm,
    nullptr,
    conservative_win,
    LossForm::WithDouble,
    conservative_check,
    number_set_switch,
};

}  // namespace orv::strategy
