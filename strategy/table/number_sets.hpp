// The two 20-number sets, the corners addressed by position in the covered
// list, and the edge test: shared by every loop and every placement.
#pragma once

#include "strategy/core/module.hpp"

#include <array>

namespace orv::strategy {

// Columns 1 and 2 of rows 2 to 11, row by row.
inline constexpr std::array<int, 20> numbers_1A = {4,  5,  7,  8,  10, 11, 13, 14, 16, 17,
                                                   19, 20, 22, 23, 25, 26, 28, 29, 31, 32};
// Columns 2 and 3 of rows 2 to 11, row by row.
inline constexpr std::array<int, 20> numbers_1B = {5,  6,  8,  9,  11, 12, 14, 15, 17, 18,
                                                   20, 21, 23, 24, 26, 27, 29, 30, 32, 33};

// Positions in winning_numbers of the anchors (lowest numbers) of the five
// main corners and of the four middle corners, walked in this order.
inline constexpr std::array<long, 5> corner_indices = {0, 4, 8, 12, 16};
inline constexpr std::array<long, 4> middle_corner_indices = {2, 6, 10, 14};

// Positions in winning_numbers of the edge numbers (the first two and the
// last two), in the order the edge test tries them.
inline constexpr std::array<long, 4> edge_positions = {0, 1, -2, -1};

// A new list holding the set, as winning_numbers binds it.
py::object number_list(const std::array<int, 20>& set);

// A covered result is an inner number: it differs from the items at the
// edge positions of the covered list (tested in their order).
// Otherwise it is an edge number.
bool is_inner_number(py::handle result, py::handle winning_numbers);

}  // namespace orv::strategy
