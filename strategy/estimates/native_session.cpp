// The session in native numbers, exactly equal to the generic one.
//
// It runs when every money argument is an exact float or an exact int below
// 2^53 in magnitude.  A float is a double and every operation on floats is
// the same IEEE operation the interpreter makes; round(x, 2) is round2().
// An int is held as a double too, which is exact as long as every int result
// stays below 2^53: each spin that could pass that bound, and each level
// above kNativeLevels, hands the session to the generic loop instead, with
// its state converted to the interpreter's objects of the same types.
//
// Draws come from the standard generator's state when NativeDraws can hold
// it, else the whole session is generic.  Every kSpinsBetweenSignalChecks
// spins the state goes back to the generator, pending signals are handled
// (a KeyboardInterrupt leaves from there), and the draws are checked again.
#include "strategy/estimates/round2.hpp"
#include "strategy/estimates/session.hpp"

#include <cmath>

namespace orv::strategy::estimates {

namespace {

constexpr int kNativeLevels = 60;             // 29 * 2^57 still fits every integer type used
constexpr double kExactInts = 9007199254740992.0;  // 2^53
constexpr long long kSpinsBetweenSignalChecks = 1 << 18;

constexpr bool kWins[37] = {
    false, false, false, false, true,  true,  false, true,  true,  false, true,  true,  false,
    true,  true,  false, true,  true,  false, true,  true,  false, true,  true,  false, true,
    true,  false, true,  true,  false, true,  true,  false, false, false, false};
constexpr bool kEdges[37] = {false, false, false, false, true,  true,  false, false, false, false,
                             false, false, false, false, false, false, false, false, false, false,
                             false, false, false, false, false, false, false, false, false, false,
                             false, true,  true,  false, false, false, false};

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
        double stake = 0.0;      // bet_amount set at this level
        double deduction = 0.0;  // round(bet_amount, 2)
        double inner = 0.0;      // payout for an inner number
        double edge = 0.0;       // payout for an edge number
        double reach = 0.0;      // how far one spin can move the balance
        bool exact = true;       // every int among them below 2^53
    } steps[kNativeLevels + 1];
};

namespace {

// The native arguments, or null when a session with these arguments has to
// run over the interpreter's objects.
std::unique_ptr<NativeArgs> native_args(const SessionArgs& args) {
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
    return a;
}

struct NativeState {
    double balance = 0.0;
    double last_balance = 0.0;
    long long level = 1;
    bool can_i_double = false;
    bool spun = false;       // a first spin passed its stop test (and was checked for an end)
    bool last_set = false;   // last_balance was set from the balance after a win
};

NativeState start_native(const NativeArgs& a) {
    NativeState s;
    const double initial_balance = a.initial_balance.value;
    s.balance = a.initial_balance.is_int ? initial_balance : round2(initial_balance);
    s.last_balance = s.balance;
    return s;
}

enum class Stop { yes, no, pause, generic };

Stop answer_stop(const NativeArgs& a, const NativeState& s) {
    return s.balance >= a.target ? Stop::yes : Stop::no;
}

void refuse_if_endless(const SessionArgs& args, const NativeArgs& a) {
    if (a.unit != 0.0) return;  // then no stake is 0 and nothing is refused
    refuse_endless_session(args.base_unit, to_object(a.initial_balance.value, a.initial_balance.is_int),
                           to_object(a.goal.value, a.goal.is_int),
                           to_object(a.max_loss.value, a.max_loss.is_int));
}

// Spins until the session ends, its spin budget runs out, or a spin could not
// be made exactly in native numbers.  IntBalance: balance and amounts are
// ints (no rounding; the bound on ints is checked before every spin).
template <bool IntBalance>
Stop spin(const SessionArgs& args, const NativeArgs& a, NativeState& s, Mt19937& engine, long long& budget) {
    auto money = [](double x) { return IntBalance ? x : round2(x); };
    for (;;) {
        if (budget <= 0) return Stop::pause;
        --budget;
        if (!(s.balance < a.target)) return answer_stop(a, s);
        if (s.level > kNativeLevels) return Stop::generic;
        const NativeArgs::Step& step = a.steps[s.level];
        if (!step.exact) return Stop::generic;
        if (IntBalance && !(std::fabs(s.balance) + step.reach < kExactInts)) return Stop::generic;

        // The stake is this level's (a repeated stake at level 4 or more is the
        // one set when the level was reached, the same amount).
        if (s.balance - step.stake < a.stop_bound) return answer_stop(a, s);
        if (!s.spun) {
            s.spun = true;
            refuse_if_endless(args, a);
        }
        s.balance = money(s.balance - step.deduction);

        const int result = engine.below37();
        if (!kWins[result]) {
            s.level += 1;
            s.can_i_double = true;
            continue;
        }
        if (s.level >= 4) s.can_i_double = false;
        s.balance = money(s.balance + (kEdges[result] ? step.edge : step.inner));
        if (s.level <= 2 || s.balance >= s.last_balance) {
            s.last_balance = money(s.balance);
            s.last_set = true;
            s.level = 1;
        }
    }
}

// The native state as the generic session's objects, of the types the
// interpreter would hold at this point.
GenericSession to_generic(const SessionArgs& args, const NativeArgs& a, const NativeState& s) {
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
    g.can_i_double = s.can_i_double;
    g.checked = s.spun;
    // Read only for a repeated stake, which is the stake of the same level.
    g.bet_amount = s.spun && s.level >= 4 && !s.can_i_double ? fresh_stake(args.base_unit, s.level) : py::none();
    return g;
}

}  // namespace

Sessions::Sessions(PyObject* module, SessionArgs args)
    : module_(module), args_(args), draws_(module), spins_to_signal_check_(kSpinsBetweenSignalChecks) {}

Sessions::~Sessions() = default;

py::object Sessions::play() {
    if (!native_known_) {
        native_ = native_args(args_);
        native_known_ = true;
    }
    if (native_ && draws_.acquire()) return play_native();
    GenericSession session = start_generic(args_);
    return finish_generic(module_, session);
}

py::object Sessions::play_native() {
    const NativeArgs& a = *native_;
    NativeState s = start_native(a);
    for (;;) {
        const Stop stop = a.int_balance ? spin<true>(args_, a, s, draws_.engine(), spins_to_signal_check_)
                                        : spin<false>(args_, a, s, draws_.engine(), spins_to_signal_check_);
        if (stop == Stop::yes || stop == Stop::no) return answer(stop == Stop::yes);
        draws_.release();
        if (stop == Stop::pause) {
            spins_to_signal_check_ = kSpinsBetweenSignalChecks;
            if (PyErr_CheckSignals() < 0) throw py::error_already_set();
            if (draws_.acquire()) continue;  // a signal handler may have replaced `random`
        }
        GenericSession session = to_generic(args_, a, s);
        return finish_generic(module_, session);
    }
}

}  // namespace orv::strategy::estimates
