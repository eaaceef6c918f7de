/*
 * Picks which of two number lists a session plays and changes it as results come in.
 * number_set_scan makes the first choice and sets `session`, which turns later scans into no-ops.
 * number_set_switch then judges the value held in `result`, so that must be the settled spin's
 * number when it is called, and leaves the exchange of lists to number_set_swap.
 */
#include "strategy/variants/number_set_choice.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/host/host.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {
namespace {

// Column 1 (only in numbers_1A) and column 3 (only in numbers_1B) of rows 2 to 11.
constexpr std::array<int, 10> numbers_1A_only = {4, 7, 10, 13, 16, 19, 22, 25, 28, 31};
constexpr std::array<int, 10> numbers_1B_only = {6, 9, 12, 15, 18, 21, 24, 27, 30, 33};
// Zero and the end rows: neither set covers them, and they never move the set.
constexpr std::array<int, 7> no_switch_results = {0, 1, 2, 3, 34, 35, 36};
constexpr long kLatestResults = 13;

template <std::size_t N>
bool equals_one_of(py::handle result, const std::array<int, N>& numbers) {
    for (int n : numbers)
        if (pyops::eq(result, pyops::integer(n))) return true;
    return false;
}

template <std::size_t N>
bool differs_from_all(py::handle result, const std::array<int, N>& numbers) {
    for (int n : numbers)
        if (!pyops::ne(result, pyops::integer(n))) return false;
    return true;
}

}  // namespace

void number_set_scan(Session& s) {
    if (s.session) return;
    for (long i = 1; i <= kLatestResults; ++i) {
        s.result = host::result_check(s, i);
        if (equals_one_of(s.result, numbers_1A_only)) {
            s.winning_numbers = number_list(numbers_1A);
        } else if (equals_one_of(s.result, numbers_1B_only)) {
            s.winning_numbers = number_list(numbers_1B);
        } else {
            // Zero, the end rows and the middle column decide nothing. If all 13 results are like
            // that, `session` stays false and the next call scans again.
            continue;
        }
        s.session = true;
        return;
    }
}

void number_set_switch(Session& s) {
    // With numbers_1A in play, a 6 swaps to numbers_1B, while a 0 or a covered number only clears
    // `exchange`.
    if (differs_from_all(s.result, no_switch_results) && !pyops::contains(s.winning_numbers, s.result)) {
        number_set_swap(s);
        s.exchange = true;
    } else {
        s.exchange = false;
    }
}

void number_set_swap(Session& s) {
    if (pyops::eq(s.winning_numbers, number_list(numbers_1A))) {
        s.winning_numbers = number_list(numbers_1B);
    } else if (pyops::eq(s.winning_numbers, number_list(numbers_1B))) {
        s.winning_numbers = number_list(numbers_1A);
    }
}

}  // namespace orv::strategy
