// Chip-by-chip placement: one unit straight up on each covered number, or an
// amount on each main or middle corner.
#include "strategy/placement/chip_plan.hpp"
#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {

using chip_plan::corner_click;
using chip_plan::for_each_chip;

// The plan is fetched once but walked again for each number, so every number gets the whole plan
// with its chips selected anew. With a plan of {5: 1, 1: 2}, each number gets one click with chip
// 5 selected, then two with chip 1.
void straight_up_placement(Session& s) {
    py::object unit_counts_dict = host::find_best_combination(s, [&] { return pyops::round2(s.base_unit); });
    py::object numbers = steal_or_throw(PyObject_GetIter(s.winning_numbers.ptr()));
    while (PyObject* raw = PyIter_Next(numbers.ptr())) {
        py::object n = py::reinterpret_steal<py::object>(raw);
        for_each_chip(unit_counts_dict, [&](py::handle base_unit_1, py::handle count) {
            host::click_at_base_unit(s, base_unit_1);
            for (values::Repeat turn(count); turn.next();) host::click_on_number(s, n);
        });
    }
    // PyIter_Next gives null both at the end and on an error; without this test a failed iteration
    // would pass for a shorter list of numbers.
    if (PyErr_Occurred()) throw py::error_already_set();
}

namespace {

template <class Positions>
void place_on_corners(Session& s, const Positions& positions, py::handle unit_counts_dict, double pause) {
    // Each nb is an index into winning_numbers, not a table number; corner_click looks the number
    // up at every click.
    for (long nb : positions) {
        for_each_chip(unit_counts_dict, [&](py::handle base_unit_1, py::handle count) {
            host::click_at_base_unit(s, base_unit_1);
            for (values::Repeat turn(count); turn.next();) corner_click(s, nb, pause);
        });
    }
}

}  // namespace

void corner_placement(Session& s, const CornerForm& form) {
    py::object unit_counts_dict = host::find_best_combination(s, [&] { return amount(s, form.per_corner); });
    // A pause of 0 makes corner_click skip the sleep call altogether.
    double pause = form.delay ? 0.01 : 0;
    if (form.corners == Corners::Main)
        place_on_corners(s, corner_indices, unit_counts_dict, pause);
    else
        place_on_corners(s, middle_corner_indices, unit_counts_dict, pause);
}

}  // namespace orv::strategy
