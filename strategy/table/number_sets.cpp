/*
 * Builds the covered-number list and tells edge from inner results by list position, so the order
 * matters.
 */
#include "strategy/table/number_sets.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {

py::object number_list(const std::array<int, 20>& set) {
    py::list numbers;
    for (int n : set) numbers.append(pyops::integer(n));
    return numbers;
}

bool is_inner_number(py::handle result, py::handle winning_numbers) {
    for (long position : edge_positions)
        if (!pyops::ne(result, values::item(winning_numbers, position))) return false;
    // With numbers_1A, 7 gets here and 31 does not; an uncovered 0 would too.
    return true;
}

}  // namespace orv::strategy
