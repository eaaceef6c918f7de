// The nine public rounding helpers: an amount rounded down or up to a
// multiple of a fixed step, computed operation by operation with the
// interpreter's numbers (the double remainders decide the results).
#include "strategy/core/api.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

enum class Test {
    HundredthsDigit,  // the amount rounded to cents already ends in 0 or 5
    Remainder,        // number % step == 0
};

enum class Form {
    Previous,       // round(number - remainder, 2)
    NextStepFirst,  // round(number + (step - remainder), 2)
    NextSumFirst,   // round(number + step - remainder, 2)
};

struct Rule {
    double step;
    Test test;
    Form form;
};

constexpr Rule kPrevious005{0.05, Test::HundredthsDigit, Form::Previous};
constexpr Rule kPrevious05{0.5, Test::Remainder, Form::Previous};
constexpr Rule kNext005{0.05, Test::HundredthsDigit, Form::NextStepFirst};
constexpr Rule kNext05{0.5, Test::Remainder, Form::NextStepFirst};
constexpr Rule kNext016{0.16, Test::Remainder, Form::NextSumFirst};
constexpr Rule kNext16{1.6, Test::Remainder, Form::NextSumFirst};
constexpr Rule kNext004{0.04, Test::Remainder, Form::NextSumFirst};
constexpr Rule kNext04{0.4, Test::Remainder, Form::NextSumFirst};
constexpr Rule kNext08{0.8, Test::Remainder, Form::NextSumFirst};

// int(round(number * 100)) % 10 is 0 or 5.
bool ends_in_0_or_5(handle number) {
    object digit = mod(to_int(round0(mul(number, integer(100)))), integer(10));
    return eq(digit, integer(0)) || eq(digit, integer(5));
}

object round_to_step(const Rule& rule, handle number) {
    object step = real(rule.step);
    object remainder;
    if (rule.test == Test::HundredthsDigit) {
        if (ends_in_0_or_5(number)) return round2(number);
        remainder = mod(number, step);
    } else {
        remainder = mod(number, step);
        if (eq(remainder, integer(0))) return round2(number);
    }
    switch (rule.form) {
        case Form::Previous:
            return round2(sub(number, remainder));
        case Form::NextStepFirst:
            return round2(add(number, sub(step, remainder)));
        case Form::NextSumFirst:
            return round2(sub(add(number, step), remainder));
    }
    return round2(number);  // not reached
}

PyObject* entry(const Rule& rule, PyObject* number) {
    return guarded([&] { return round_to_step(rule, number); });
}

}  // namespace

PyObject* round_to_previous_multiple_of_0_05(PyObject*, PyObject* n) { return entry(kPrevious005, n); }
PyObject* round_to_previous_multiple_of_0_5(PyObject*, PyObject* n) { return entry(kPrevious05, n); }
PyObject* round_to_next_multiple_of_0_05(PyObject*, PyObject* n) { return entry(kNext005, n); }
PyObject* round_to_next_multiple_of_0_5(PyObject*, PyObject* n) { return entry(kNext05, n); }
PyObject* round_to_next_multiple_of_0_16(PyObject*, PyObject* n) { return entry(kNext016, n); }
PyObject* round_to_next_multiple_of_1_6(PyObject*, PyObject* n) { return entry(kNext16, n); }
PyObject* round_to_next_multiple_of_0_04(PyObject*, PyObject* n) { return entry(kNext004, n); }
PyObject* round_to_next_multiple_of_0_4(PyObject*, PyObject* n) { return entry(kNext04, n); }
PyObject* round_to_next_multiple_of_0_8(PyObject*, PyObject* n) { return entry(kNext08, n); }

}  // namespace orv::strategy
