// The session in native numbers, exactly equal to the generic one.
//
// It runs when every money argument is an exact float or an exact int below
// 2^53 in magnitude, in one of two modes:
//
// Doubles.  A float is a double and every operation on floats is the same
// IEEE operation the interpreter makes; round(x, 2) is round2().  An int is
// held as a double too, which is exact while every int result stays below
// 2^53: each spin that could pass that bound, and each level above
// kNativeLevels, hands the session to the generic loop instead, with its
// state converted to the interpreter's objects of the same types.
//
// Cents.  While every amount is finite and below 2^41 in magnitude, the
// balance is an int64 count of cents.  That is exact: the balance and each
// deduction and payout are two-decimal values d(c), the double nearest to
// c / 100, and d(a) - d(b) as a double lies within 3 * 2^-11 (< 0.005) of
// (a - b) / 100 when all values lie below 2^43, so round(d(a) - d(b), 2) is
// d(a - b); likewise for a sum.  The comparisons become comparisons of cents
// with thresholds found once from the doubles themselves (balance < target,
// balance - stake < initial_balance - max_loss), since d() is increasing.
// A spin that could leave that range continues in doubles.
//
// Draws come from the standard generator's state when NativeDraws can hold
// it, else the whole session is generic.  Every kSpinsBetweenSignalChecks
// spins the state goes back to the generator, pending signals are handled
// (a KeyboardInterrupt leaves from there), and the draws are checked again.
#include "strategy/estimates/round2.hpp"
#include "strategy/estimates/session.hpp"
#include "strategy/variants/number_sets.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orv::strategy::estimates {

namespace {

constexpr int kNativeLevels = 60;                 // 54 * 2^57 still fits an int64
constexpr double kExactInts = 9007199254740992.0;  // 2^53
constexpr double kCentsMoney = 2199023255552.0;    // 2^41: amounts played in cents stay below this
constexpr long long kCentsLimit = 219902325555200;  // 2^41 * 100
constexpr long long kCentsRange = 1759218604441600; // 2^44 * 100: where thresholds are looked for
constexpr long long kSpinsBetweenSignalChecks = 1 << 18;

// By result: covered by the numbers, and an edge number among them (the
// first two and the last two).
constexpr std::array<bool, 37> kWins = [] {
    std::array<bool, 37> wins{};
    for (int n : numbers_1A) wins[n] = true;
    return wins;
}();
constexpr std::array<bool, 37> kEdges = [] {
    std::array<bool, 37> edges{};
    for (int position : {0, 1, 18, 19}) edges[numbers_1A[position]] = true;
    return edges;
}();

// One money value: its double and whether the interpreter holds it as an int.
struct Amount {
    double value = 0.0;
    bool is_int = false;
};

bool read_amount(PyObject* object, Amount& out) {
    if (PyFloat_CheckExact(object)) {
        out = {PyFloat_AS_DOUBLE(object), false};
        return true;
    }
    if (!PyLong_CheckExact(object)) return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow || !(std::fabs(static_cast<double>(value)) < kExactInts)) return false;
    out = {static_cast<double>(value), true};
    return true;
}

double round_amount(const Amount& a) { return a.is_int ? a.value : round2(a.value); }

py::object to_object(double value, bool is_int) {
    return is_int ? pyops::integer(static_cast<long long>(value)) : pyops::real(value);
}

// d(c): the two-decimal value of c cents as a double (exact division for |c| < 2^53).
double from_cents(long long cents) { return static_cast<double>(cents) / 100.0; }

// The cents c with d(c) == value, for a two-decimal value below 2^41.
bool to_cents(double value, long long& cents) {
    if (!(std::fabs(value) < kCentsMoney)) return false;
    const long long guess = std::llround(value * 100.0);
    for (long long c = guess - 1; c <= guess + 1; ++c) {
        if (from_cents(c) == value) {
            cents = c;
            return true;
        }
    }
    return false;
}

// The first cents value, within +-kCentsRange, at which `holds` (true for
// all smaller values and false for all larger) is false; `guess` is where
// it should be, give or take a few cents.
template <class Holds>
long long first_failing(Holds holds, double guess) {
    long long low = -kCentsRange, high = kCentsRange;
    if (!holds(low)) return low;
    if (holds(high)) return high;
    if (std::fabs(guess) < static_cast<double>(kCentsRange)) {
        const long long near = std::llround(guess);
        if (holds(near - 2)) low = near - 2;
        if (!holds(near + 2)) high = near + 2;
    }
    while (high - low > 1) {  // holds(low), !holds(high)
        const long long middle = low + (high - low) / 2;
        (holds(middle) ? low : high) = middle;
    }
    return high;
}

}  // namespace

// Everything a native session needs from its arguments, worked out once for
// all the sessions that share them.
struct NativeArgs {
    Amount base_unit;
    Amount initial_balance, goal, max_loss;  // rounded
    double target = 0.0;                     // initial_balance + goal
    double stop_bound = 0.0;                 // initial_balance - max_loss
    double unit = 0.0;                       // round(base_unit, 2)
    bool int_balance = false;                // the balance is an int throughout

    // The ladder: the amounts of each level, in the types the interpreter gives them.
    struct Step {
        double stake = 0.0;      // bet_amount at this level
        double deduction = 0.0;  // round(bet_amount, 2)
        double inner = 0.0;      // payout for an inner number
        double edge = 0.0;       // payout for an edge number
        double reach = 0.0;      // how far one spin can move the balance
        bool exact = true;       // every int among them below 2^53
    } steps[kNativeLevels + 1];

    // The same in cents, for levels 1 to cents_levels (0: no cents mode).
    int cents_levels = 0;
    long long cents_start = 0;   // round(initial_balance, 2)
    long long cents_target = 0;  // balance < target exactly when cents < cents_target
    struct CentsStep {
        long long stop_below = 0;  // the stop-loss test holds exactly when cents < stop_below
        long long deduction = 0;
        long long payout[62] = {};  // by result; 0 for a loss (62: a step of 512 bytes)
    } cents_steps[kNativeLevels + 1];
};

namespace {

void plan_cents(NativeArgs& a) {
    if (!to_cents(a.initial_balance.value, a.cents_start) || std::isnan(a.target)) return;
    const double target = a.target;
    a.cents_target = first_failing([&](long long c) { return from_cents(c) < target; }, target * 100.0);
    for (int level = 1; level <= kNativeLevels; ++level) {
        const NativeArgs::Step& step = a.steps[level];
        NativeArgs::CentsStep& cents = a.cents_steps[level];
        long long inner, edge;
        if (!step.exact || !(std::fabs(step.stake) < kCentsMoney) || !to_cents(step.deduction, cents.deduction) ||
            !to_cents(step.inner, inner) || !to_cents(step.edge, edge))
            return;
        const double stake = step.stake, bound = a.stop_bound;
        cents.stop_below =
            first_failing([&](long long c) { return from_cents(c) - stake < bound; }, (bound + stake) * 100.0);
        for (int r = 0; r < 37; ++r) cents.payout[r] = kWins[r] ? (kEdges[r] ? edge : inner) : 0;
        a.cents_levels = level;
    }
}

// The native arguments, or null when a session with these arguments has to
// run over the interpreter's objects.
std::unique_ptr<NativeArgs> native_args(const SessionArgs& args) {
    if (!is_builtins_function(kept().round, "round")) return nullptr;  // round2() is the real round's
    auto a = std::make_unique<NativeArgs>();
    Amount initial_balance, goal, max_loss;
    if (!read_amount(args.base_unit, a->base_unit) || !read_amount(args.initial_balance, initial_balance) ||
        !read_amount(args.goal, goal) || !read_amount(args.max_loss, max_loss))
        return nullptr;
    a->initial_balance = {round_amount(initial_balance), initial_balance.is_int};
    a->max_loss = {round_amount(max_loss), max_loss.is_int};
    a->goal = {round_amount(goal), goal.is_int};
    a->target = a->initial_balance.value + a->goal.value;
    a->stop_bound = a->initial_balance.value - a->max_loss.value;
    if (a->initial_balance.is_int && a->goal.is_int && !(std::fabs(a->target) < kExactInts)) return nullptr;
    if (a->initial_balance.is_int && a->max_loss.is_int && !(std::fabs(a->stop_bound) < kExactInts))
        return nullptr;

    const bool unit_int = a->base_unit.is_int;
    a->unit = round_amount(a->base_unit);
    a->int_balance = unit_int && a->initial_balance.is_int;
    auto money = [&](double multiple, double amount) {
        const double product = multiple * amount;
        return unit_int ? product : round2(product);
    };
    for (int level = 1; level <= kNativeLevels; ++level) {
        NativeArgs::Step& step = a->steps[level];
        const double power = std::ldexp(1.0, level - 3);
        const double stake_units = level == 1 ? 20 : level == 2 ? 25 : 29 * power;
        const double inner_units = level == 1 ? 36 : level == 2 ? 45 : 54 * power;
        const double edge_units = level <= 2 ? inner_units : 45 * power;
        step.stake = stake_units * a->unit;
        step.deduction = unit_int ? step.stake : round2(step.stake);
        step.inner = money(inner_units, a->base_unit.value);
        step.edge = money(edge_units, a->base_unit.value);
        step.reach = std::fabs(step.stake) + std::fmax(std::fabs(step.inner), std::fabs(step.edge));
        step.exact = !unit_int || (std::fabs(step.stake) < kExactInts && std::fabs(step.inner) < kExactInts &&
                                   std::fabs(step.edge) < kExactInts);
    }
    plan_cents(*a);
    return a;
}

// The state of a native session between two spins.  In cents mode the
// balances are counts of cents, else doubles.
struct NativeState {
    long long balance_cents = 0;
    long long last_cents = 0;
    double balance = 0.0;
    double last_balance = 0.0;
    long long level = 1;
    bool in_cents = false;
    bool spun = false;      // a first spin passed its stop test (and was checked for an end)
    bool last_set = false;  // last_balance was set from the balance after a win
};

NativeState start_native(const NativeArgs& a) {
    NativeState s;
    if (a.cents_levels > 0) {
        s.in_cents = true;
        s.balance_cents = s.last_cents = a.cents_start;
    } else {
        s.balance = round_amount(a.initial_balance);
        s.last_balance = s.balance;
    }
    return s;
}

enum class Stop { yes, no, pause, doubles, generic };

// The check for an end, when the first spin has passed its stop test.
void refuse_if_endless(const SessionArgs& args, const NativeArgs& a, double balance) {
    const double infinity = std::numeric_limits<double>::infinity();
    const char* reason = endless_reason(a.base_unit.value, balance, a.target == infinity, !(a.stop_bound > -infinity));
    if (reason) refuse_endless(args.base_unit, reason);
}

// Spins in cents until the session ends, its spin budget runs out, or a spin
// could leave the range where cents are exact.
Stop spin_cents(const SessionArgs& args, const NativeArgs& a, NativeState& s, Mt19937& engine,
                long long& spins_left) {
    long long balance = s.balance_cents, last = s.last_cents, level = s.level, budget = spins_left;
    bool last_set = s.last_set;
    const long long target = a.cents_target, levels = a.cents_levels;
    Stop stop;
    for (;;) {
        if (budget <= 0) {
            stop = Stop::pause;
            break;
        }
        --budget;
        if (balance >= target) {
            stop = Stop::yes;
            break;
        }
        if (level > levels || balance >= kCentsLimit || balance <= -kCentsLimit) {
            stop = Stop::doubles;
            break;
        }
        const NativeArgs::CentsStep& step = a.cents_steps[level];
        if (balance < step.stop_below) {
            stop = Stop::no;  // the loop test held just before
            break;
        }
        if (!s.spun) {
            s.spun = true;
            if (a.unit == 0.0) refuse_if_endless(args, a, from_cents(balance));
        }
        balance -= step.deduction;
        const int result = engine.below37();
        balance += step.payout[result];
        // Settlement without branches (the result is random): a win at level 1
        // or 2, or one that restores the balance, resets; a loss climbs.
        const long long win = kWins[result];
        const long long reset = win & (static_cast<long long>(level <= 2) | static_cast<long long>(balance >= last));
        const long long keep = reset - 1;  // all ones unless reset
        last = (last & keep) | (balance & ~keep);
        last_set |= reset != 0;
        const long long climbed = level + 1 - win;
        level = (climbed & keep) | (1 & ~keep);
    }
    s.balance_cents = balance;
    s.last_cents = last;
    s.level = level;
    s.last_set = last_set;
    spins_left = budget;
    return stop;
}

// Spins in doubles until the session ends, its spin budget runs out, or a
// spin could not be made exactly in native numbers.  IntBalance: balance
// and amounts are ints (no rounding; the bound on ints is checked before
// every spin).
template <bool IntBalance>
Stop spin_doubles(const SessionArgs& args, const NativeArgs& a, NativeState& s, Mt19937& engine,
                  long long& budget) {
    auto money = [](double x) { return IntBalance ? x : round2(x); };
    for (;;) {
        if (budget <= 0) return Stop::pause;
        --budget;
        if (!(s.balance < a.target)) return s.balance >= a.target ? Stop::yes : Stop::no;
        if (s.level > kNativeLevels) return Stop::generic;
        const NativeArgs::Step& step = a.steps[s.level];
        if (!step.exact) return Stop::generic;
        if (IntBalance && !(std::fabs(s.balance) + step.reach < kExactInts)) return Stop::generic;

        // The stake is this level's: a stake repeated at level 4 or more is the
        // one set when the level was reached, the same amount.
        if (s.balance - step.stake < a.stop_bound) return s.balance >= a.target ? Stop::yes : Stop::no;
        if (!s.spun) {
            s.spun = true;
            if (a.unit == 0.0) refuse_if_endless(args, a, s.balance);
        }
        s.balance = money(s.balance - step.deduction);

        const int result = engine.below37();
        if (!kWins[result]) {
            s.level += 1;
            continue;
        }
        s.balance = money(s.balance + (kEdges[result] ? step.edge : step.inner));
        if (s.level <= 2 || s.balance >= s.last_balance) {
            s.last_balance = money(s.balance);
            s.last_set = true;
            s.level = 1;
        }
    }
}

void leave_cents(NativeState& s) {
    s.in_cents = false;
    s.balance = from_cents(s.balance_cents);
    s.last_balance = from_cents(s.last_cents);
}

// The native state as the generic session's objects, of the types the
// interpreter would hold at this point.
GenericSession to_generic(const SessionArgs& args, const NativeArgs& a, NativeState& s) {
    if (s.in_cents) leave_cents(s);
    const bool unit_int = a.base_unit.is_int;
    const bool ib_int = a.initial_balance.is_int;
    GenericSession g;
    g.base_unit = py::reinterpret_borrow<py::object>(args.base_unit);
    g.initial_balance = to_object(a.initial_balance.value, ib_int);
    g.goal = to_object(a.goal.value, a.goal.is_int);
    g.max_loss = to_object(a.max_loss.value, a.max_loss.is_int);
    g.balance = to_object(s.balance, ib_int && (unit_int || !s.spun));
    g.last_balance = to_object(s.last_balance, ib_int && (unit_int || !s.last_set));
    g.level = s.level;
    // At level 4 or more the stake to come is the level's fresh one in any
    // case (see spin_doubles), so the generic loop may work it out afresh.
    g.can_i_double = true;
    g.bet_amount = py::none();
    g.checked = s.spun;
    return g;
}

}  // namespace

Sessions::Sessions(PyObject* module, SessionArgs args)
    : module_(module), args_(args), draws_(module), spins_to_signal_check_(kSpinsBetweenSignalChecks) {}

Sessions::~Sessions() = default;

bool Sessions::play() {
    if (!native_known_) {
        native_ = native_args(args_);
        native_known_ = true;
    }
    if (native_ && draws_.acquire()) return play_native();
    GenericSession session = start_generic(args_);
    return finish_generic(module_, session);
}

bool Sessions::play_native() {
    const NativeArgs& a = *native_;
    NativeState s = start_native(a);
    for (;;) {
        Mt19937& engine = draws_.engine();
        long long& budget = spins_to_signal_check_;
        const Stop stop = s.in_cents       ? spin_cents(args_, a, s, engine, budget)
                          : a.int_balance ? spin_doubles<true>(args_, a, s, engine, budget)
                                          : spin_doubles<false>(args_, a, s, engine, budget);
        switch (stop) {
            case Stop::yes:
                return true;
            case Stop::no:
                return false;
            case Stop::doubles:
                leave_cents(s);
                continue;
            case Stop::pause:
                draws_.release();
                spins_to_signal_check_ = kSpinsBetweenSignalChecks;
                if (PyErr_CheckSignals() < 0) throw py::error_already_set();
                if (draws_.acquire()) continue;  // a signal handler may have replaced `random`
                break;
            case Stop::generic:
                draws_.release();
                break;
        }
        GenericSession session = to_generic(args_, a, s);
        return finish_generic(module_, session);
    }
}

}  // namespace orv::strategy::estimates
