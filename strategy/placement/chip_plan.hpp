// Walking the host's chip plan (find_best_combination's mapping of chip value
// to count) the way `for base_unit_1, count in unit_counts_dict.items()` does:
// items() asked afresh, each pair unpacked as it comes.
#pragma once

#include "strategy/host/host.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy::chip_plan {

template <class Body>
void for_each_chip(py::handle unit_counts_dict, Body body) {
    py::object items = unit_counts_dict.attr("items")();
    py::object iterator = steal_or_throw(PyObject_GetIter(items.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object pair = py::reinterpret_steal<py::object>(raw);
        auto [base_unit_1, count] = values::unpack2(pair);
        body(base_unit_1, count);
    }
    if (PyErr_Occurred()) throw py::error_already_set();
}

// click_on_square on the corner anchored at winning_numbers[nb], then the
// form's pause (none when `pause` is 0).
inline void corner_click(Session& s, long nb, double pause) {
    host::click_on_square(s, [&] { return values::item(s.winning_numbers, nb); });
    if (pause != 0) host::sleep(s, pause);
}

}  // namespace orv::strategy::chip_plan
