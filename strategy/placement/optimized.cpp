// The host-optimised placement of a total on the five main corners: the
// host's plan of chips and double presses, or, on "Old way", one corner's
// share made up by the host's chips and laid on every corner.
#include "strategy/placement/chip_plan.hpp"
#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;
using chip_plan::corner_click;
using chip_plan::for_each_chip;

void old_way(Session& s, const OptimizedForm& form) {
    object unit_counts_dict = host::find_best_combination(s, [&] { return amount(s, form.per_corner); });
    if (form.order == ChipOrder::ChipOuter) {
        for_each_chip(unit_counts_dict, [&](handle base_unit_1, handle count) {
            host::click_at_base_unit(s, base_unit_1);
            for (long nb : corner_indices)
                for (values::Repeat turn(count); turn.next();) corner_click(s, nb, form.pause);
        });
    } else {
        for (long nb : corner_indices) {
            for_each_chip(unit_counts_dict, [&](handle base_unit_1, handle count) {
                host::click_at_base_unit(s, base_unit_1);
                for (values::Repeat turn(count); turn.next();) corner_click(s, nb, form.pause);
            });
        }
    }
}

void placement_plan(Session& s, const OptimizedForm& form) {
    // The host is asked a second time with equal arguments; that answer is the plan.
    auto [bets, doubles] =
        values::unpack2(host::optimize_bet_placement(s, [&] { return amount(s, form.total); }));
    Py_ssize_t steps = PyObject_Length(bets.ptr());
    if (steps < 0) throw py::error_already_set();
    object zero = integer(0);
    for (Py_ssize_t i = 0; i < steps; ++i) {
        object chip = values::item(bets, static_cast<long>(i));
        if (ne(chip, zero)) {
            host::click_at_base_unit(s, chip);
            for (long nb : corner_indices) corner_click(s, nb, form.pause);
        }
        object presses = values::item(doubles, static_cast<long>(i));
        if (ne(presses, zero)) {
            for (values::Repeat turn(presses); turn.next();) {
                double_button_wait(s);
                host::click_at_double(s);
            }
        }
    }
}

}  // namespace

void optimized_corner_placement(Session& s, const OptimizedForm& form) {
    object answer = host::optimize_bet_placement(s, [&] { return amount(s, form.total); });
    if (values::equals(answer, "Old way"))
        old_way(s, form);
    else
        placement_plan(s, form);
}

}  // namespace orv::strategy
