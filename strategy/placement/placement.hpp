// Putting a stake on the table: the stop test and the deduction around every
// placement, the host's repeat and double, chip-by-chip placement straight up
// and on corners, and the host-optimised corner placement.  Each block is
// written once; its forms are data (the tables below), chosen by the arm.
#pragma once

#include "strategy/state/state.hpp"

namespace orv::strategy {

// ---- Amounts ------------------------------------------------------------
// round(times * source / divided_by, 2); times 1 means no multiplication and
// divided_by 0 no division (the expression then has no such operator).
enum class Source { BetAmount, BaseUnit, NewBaseUnit };
struct Amount {
    Source source;
    long times;
    double divided_by;
};
py::object amount(const Session& s, const Amount& a);

// ---- Stop test and deduction (limit_break, settle_stake) ----------------
// The per-position amount X compared with a table maximum M.
enum class StopForm {
    StraightUp,         // X = round(base_unit, 2)            M = max_straight_up
    DoubledStraightUp,  // X = (2 ** (level - 3)) * that unit  M = max_straight_up
    TwentyNineUnit,     // X = round(5 * bet_amount / 29, 2)   M = max_corner
    FiveCorner,         // X = round(bet_amount / 5.0, 2)      M = max_corner
};
enum class Limit { Go, Break };

// Break when balance - bet_amount < initial_balance - max_loss, or when X > M.
Limit limit_break(const Session& s, StopForm form);
// balance = round(balance - round(bet_amount, 2), 2).
void settle_stake(Session& s);

// ---- Repeat and double --------------------------------------------------
enum class RepeatForm {
    Plain,  // click_at_repeat
    Paced,  // click_at_repeat, then 0.1 s
};
void repeat_stake(Session& s, RepeatForm form);
// click_at_repeat, the double button's wait, click_at_double.
void repeat_and_double(Session& s);
// Before every press of the double button: 0.5 s on "Stake_us", else 0.2 s.
void double_button_wait(Session& s);

// ---- Straight-up and corner placement -----------------------------------
// One unit, round(base_unit, 2), straight up on each covered number.
void straight_up_placement(Session& s);

enum class Corners {
    Main,    // corner_indices (0, 4, 8, 12, 16)
    Middle,  // middle_corner_indices (2, 6, 10, 14)
};
struct CornerForm {
    Amount per_corner;  // U
    Corners corners;
    bool delay;         // 0.01 s after each corner click
};
namespace corner_forms {
inline constexpr CornerForm unit_main{{Source::BaseUnit, 1, 0}, Corners::Main, true};
inline constexpr CornerForm unit_middle{{Source::BaseUnit, 1, 0}, Corners::Middle, true};
inline constexpr CornerForm two_units_main{{Source::BaseUnit, 2, 0}, Corners::Main, true};
inline constexpr CornerForm five_units_main{{Source::BaseUnit, 5, 0}, Corners::Main, false};
inline constexpr CornerForm stake_29th_middle{{Source::BetAmount, 1, 29.0}, Corners::Middle, true};
inline constexpr CornerForm new_base_unit_middle{{Source::NewBaseUnit, 1, 0}, Corners::Middle, true};
}  // namespace corner_forms

// U on each corner of the form's set, chips chosen afresh for every corner.
void corner_placement(Session& s, const CornerForm& form);

// ---- Optimised corner placement -----------------------------------------
enum class ChipOrder {
    ChipOuter,    // "Old way": a chip selected once, then placed on all five corners
    CornerOuter,  // "Old way": every chip selected again for every corner
};
struct OptimizedForm {
    Amount total;      // T, over the five main corners
    Amount per_corner; // U, one corner's share on the "Old way" route
    ChipOrder order;
    double pause;      // S, after every corner click on both routes
};
namespace optimized_forms {
inline constexpr OptimizedForm whole_stake{
    {Source::BetAmount, 1, 0}, {Source::BetAmount, 1, 5.0}, ChipOrder::ChipOuter, 0.05};
inline constexpr OptimizedForm twenty_five_29ths{
    {Source::BetAmount, 25, 29.0}, {Source::BetAmount, 5, 29.0}, ChipOrder::ChipOuter, 0.05};
inline constexpr OptimizedForm base_unit{
    {Source::BaseUnit, 25, 0}, {Source::BaseUnit, 5, 0}, ChipOrder::ChipOuter, 0.05};
inline constexpr OptimizedForm corner_outer{
    {Source::BetAmount, 1, 0}, {Source::BetAmount, 1, 5.0}, ChipOrder::CornerOuter, 0.01};
}  // namespace optimized_forms

// T on the five main corners: the host's placement plan, or its "Old way".
void optimized_corner_placement(Session& s, const OptimizedForm& form);

}  // namespace orv::strategy
