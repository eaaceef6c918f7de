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
// Each level's amounts stand in a row built from the ladder's table
// (table/ladder_1a.hpp) once per argument set, as levels are reached;
// the loops walk the rows by a pointer to the current level's row.
//
// Draws: while the module global `random` is the standard module with
// nothing patched, the first kBorrowedSpins spins of a Sessions object draw
// through the generator's own getrandbits (BorrowedDraws: nothing to
// exchange); after that the generator's state is taken (NativeDraws) and
// drawn from here.  Otherwise the whole session is generic.  Every
// kSpinsBetweenSignalChecks spins a held state goes back to the generator,
// pending signals are handled (a KeyboardInterrupt leaves from there), and
// the draws are checked again.
//
// Sessions that end in cents run back to back in one loop, as many as the
// caller asks for, until interpreter code may have run.
#include "strategy/estimates/draws_setting.hpp"
#include "strategy/estimates/interpreter_runs.hpp"
#include "strategy/estimates/round2.hpp"
#include "strategy/estimates/session.hpp"
#include "strategy/table/ladder_1a.hpp"
#include "strategy/table/number_sets.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

// The spin loops stay functions of their own, so that their state keeps to
// registers whatever the code around them.
#if defined(_MSC_VER)
#define ORV_SPIN_LOOP __declspec(noinline)
#else
#define ORV_SPIN_LOOP __attribute__((noinline))
#endif

namespace orv::strategy::estimates {

namespace {

constexpr int kNativeLevels = 60;                 // 54 * 2^57 still fits an int64
constexpr int kFirstLevels = 4;                   // rows built at the start; more when a session gets there
constexpr double kExactInts = 9007199254740992.0;  // 2^53
constexpr double kCentsMoney = 2199023255552.0;    // 2^41: amounts played in cents stay below this
constexpr long long kCentsLimit = 219902325555200;  // 2^41 * 100
constexpr long long kCentsRange = 1759218604441600; // 2^44 * 100: where thresholds are looked for
constexpr long long kSpinsBetweenSignalChecks = 1 << 18;
// Spins drawn through getrandbits before the state is taken: about what one
// exchange of the state (getstate and setstate) costs in borrowed draws.
constexpr long long kBorrowedSpins = 2048;

// By result: covered by the numbers, and an edge number among them (the
// first two and the last two).
constexpr std::array<bool, 37> kWins = [] {
    std::array<bool, 37> wins{};
    for (int n : numbers_1A) wins[n] = true;
    return wins;
}();
constexpr std::array<bool, 37> kEdges = [] {
    std::array<bool, 37> edges{};
    for (long position : edge_positions)
        edges[numbers_1A[position < 0 ? position + static_cast<long>(numbers_1A.size()) : position]] = true;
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
// all the sessions that share them; the rows of the levels as sessions reach them.
struct NativeArgs {
    Amount base_unit;
    Amount initial_balance, goal, max_loss;  // rounded
    double target = 0.0;                     // initial_balance + goal
    double stop_bound = 0.0;                 // initial_balance - max_loss
    double unit = 0.0;                       // round(base_unit, 2)
    bool int_balance = false;                // the balance is an int throughout

    // A level's amounts, in the types the interpreter gives them.
    struct Step {
        double stake;      // bet_amount at this level
        double deduction;  // round(bet_amount, 2)
        double inner;      // payout for an inner number
        double edge;       // payout for an edge number
        double reach;      // how far one spin can move the balance
        bool exact;        // every int among them below 2^53
        bool resets;       // every win resets the level
    };
    int levels = 0;  // steps[1..levels] are built
    Step steps[kNativeLevels + 1];

    // The same in cents: rows[1..cents_levels], then a sentinel row that
    // every balance leaves at once.
    struct CentsRow {
        long long floor;       // a balance below this leaves the loop (stop-loss, cents range, sentinel)
        long long stop_below;  // the stop-loss test holds exactly when the balance is below this
        long long resets;      // 1: every win resets the level
        long long net[37];     // by result: the payout less the deduction (a loss: less the deduction)
    };
    bool cents_possible = false;  // the balance starts in cents
    bool cents_complete = false;  // no row can be added beyond cents_levels
    int cents_levels = 0;
    long long cents_start = 0;   // round(initial_balance, 2)
    long long cents_target = 0;  // balance < target exactly when cents < cents_target
    long long cents_upper = 0;   // a balance at or above this leaves the loop (target, cents range)
    CentsRow rows[kNativeLevels + 2];
};

namespace {

using CentsRow = NativeArgs::CentsRow;

// By result: how far a spin moves the row pointer unless it resets (a loss
// climbs one row, a win keeps it).
constexpr std::array<std::uintptr_t, 37> kClimb = [] {
    std::array<std::uintptr_t, 37> climb{};
    for (int r = 0; r < 37; ++r) climb[r] = kWins[r] ? 0 : sizeof(CentsRow);
    return climb;
}();

void set_sentinel(CentsRow& row) {
    row.floor = LLONG_MAX;
    row.stop_below = LLONG_MAX;
    row.resets = 0;
}

// Builds the steps up to `level` (and a few beyond), as far as kNativeLevels.
void build_steps(NativeArgs& a, int level) {
    const int upto = std::min(kNativeLevels, std::max(level, 2 * a.levels));
    const bool unit_int = a.base_unit.is_int;
    auto money = [&](double product) { return unit_int ? product : round2(product); };
    for (int k = a.levels + 1; k <= upto; ++k) {
        const ladder_1a::Level row = ladder_1a::level_row(k);
        NativeArgs::Step& step = a.steps[k];
        step.stake = static_cast<double>(row.stake) * a.unit;
        step.deduction = money(step.stake);
        step.inner = money(static_cast<double>(row.inner) * a.base_unit.value);
        step.edge = money(static_cast<double>(row.edge) * a.base_unit.value);
        step.reach = std::fabs(step.stake) + std::fmax(std::fabs(step.inner), std::fabs(step.edge));
        step.exact = !unit_int || (std::fabs(step.stake) < kExactInts && std::fabs(step.inner) < kExactInts &&
                                   std::fabs(step.edge) < kExactInts);
        step.resets = row.win_resets;
    }
    a.levels = std::max(a.levels, upto);
}

// Builds the cents rows up to `level` (and a few beyond) while the amounts
// allow cents; then the sentinel after the last.
void build_cents(NativeArgs& a, int level) {
    if (a.cents_complete) return;
    const int upto = std::min(kNativeLevels, std::max(level, 2 * a.cents_levels));
    build_steps(a, upto);
    for (int k = a.cents_levels + 1; k <= upto; ++k) {
        const NativeArgs::Step& step = a.steps[k];
        CentsRow& row = a.rows[k];
        long long deduction, inner, edge;
        if (!step.exact || !(std::fabs(step.stake) < kCentsMoney) || !to_cents(step.deduction, deduction) ||
            !to_cents(step.inner, inner) || !to_cents(step.edge, edge)) {
            a.cents_complete = true;
            break;
        }
        const double stake = step.stake, bound = a.stop_bound;
        row.stop_below =
            first_failing([&](long long c) { return from_cents(c) - stake < bound; }, (bound + stake) * 100.0);
        row.floor = std::max(row.stop_below, -kCentsLimit + 1);
        row.resets = step.resets ? 1 : 0;
        for (int r = 0; r < 37; ++r) row.net[r] = (kWins[r] ? (kEdges[r] ? edge : inner) : 0) - deduction;
        a.cents_levels = k;
    }
    if (a.cents_levels == kNativeLevels) a.cents_complete = true;
    set_sentinel(a.rows[a.cents_levels + 1]);
}

void plan_cents(NativeArgs& a) {
    set_sentinel(a.rows[1]);
    if (!to_cents(a.initial_balance.value, a.cents_start) || std::isnan(a.target)) return;
    const double target = a.target;
    a.cents_target = first_failing([&](long long c) { return from_cents(c) < target; }, target * 100.0);
    a.cents_upper = std::min(a.cents_target, kCentsLimit);
    build_cents(a, kFirstLevels);
    a.cents_possible = a.cents_levels > 0;
}

// The native arguments, or null when a session with these arguments has to
// run over the interpreter's objects.
std::unique_ptr<NativeArgs> native_args(const SessionArgs& args) {
    if (!is_builtins_function(kept().round, "round")) return nullptr;  // round2() is the real round's
    std::unique_ptr<NativeArgs> a(new NativeArgs);  // the rows are filled as they are built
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
    a->unit = round_amount(a->base_unit);
    a->int_balance = a->base_unit.is_int && a->initial_balance.is_int;
    build_steps(*a, kFirstLevels);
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
    int level = 1;
    bool in_cents = false;
    bool spun = false;      // a first spin passed its stop test
    bool last_set = false;  // last_balance was set from the balance after a win
};

NativeState start_native(const NativeArgs& a) {
    NativeState s;
    if (a.cents_possible) {
        s.in_cents = true;
        s.balance_cents = s.last_cents = a.cents_start;
    } else {
        s.balance = round_amount(a.initial_balance);
        s.last_balance = s.balance;
    }
    return s;
}

// Why a loop returned: the session ended (yes, no; `ended`: the cents loop
// added it to the batch itself), the spin budget ran out, or the session
// goes on in doubles or over the interpreter's objects.
enum class Stop { yes, no, ended, pause, doubles, generic };

}  // namespace

// Sessions played back to back: how many may still be played, how many
// were, and their "yes" answers.  A new session starts only while the
// interpreter has run no code since the batch began.
struct Batch {
    long long limit;
    long long played = 0;
    long long yes = 0;
    unsigned long long runs_at_start = interpreter_runs();

    void add(bool answer) {
        ++played;
        yes += answer ? 1 : 0;
    }
    bool may_start_another() const { return played < limit && interpreter_runs() == runs_at_start; }
};

namespace {

// Spins in cents until the session ends and the batch takes no other
// (Stop::ended: each session ended here is added to the batch), the spin
// budget runs out, or a spin could leave the range where cents are exact.
template <class Draws>
ORV_SPIN_LOOP Stop spin_cents(NativeArgs& a, NativeState& s, Draws& draws, long long& budget, Batch& batch) {
    const CentsRow* const first = &a.rows[1];
    const std::uintptr_t first_address = reinterpret_cast<std::uintptr_t>(first);
    const CentsRow* row = &a.rows[s.level];
    long long balance = s.balance_cents, last = s.last_cents, last_set = s.last_set ? 1 : 0;
    bool spun = s.spun;
    long long n = budget;
    const long long upper = a.cents_upper;
    Stop stop;
    for (;;) {
        // The session's end is found before the budget's: a pause comes only
        // before a spin.
        bool paused = false;
        while (balance < upper && balance >= row->floor) {
            if (n <= 0) {
                paused = true;
                break;
            }
            --n;
            spun = true;
            const int result = draws.below37();
            balance += row->net[result];
            // Settlement without branches (the result is random): a win where
            // every win resets, or one that restores the balance, resets; a
            // win otherwise keeps the level; a loss climbs one row.
            const long long win = kWins[result];
            const long long reset = win & (row->resets | static_cast<long long>(balance >= last));
            const std::uintptr_t keep = static_cast<std::uintptr_t>(reset) - 1;  // all ones unless reset
            last = (last & static_cast<long long>(keep)) | (balance & ~static_cast<long long>(keep));
            last_set |= reset;
            const std::uintptr_t kept_or_next = reinterpret_cast<std::uintptr_t>(row) + kClimb[result];
            row = reinterpret_cast<const CentsRow*>((kept_or_next & keep) | (first_address & ~keep));
        }
        if (paused) {
            stop = Stop::pause;
            break;
        }
        // The tests of the loop in their order, for the balance that left it.
        const int level = static_cast<int>(row - a.rows);
        if (balance >= a.cents_target) {
            stop = Stop::yes;
        } else if (level > a.cents_levels || balance >= kCentsLimit || balance <= -kCentsLimit) {
            if (level > a.cents_levels && !a.cents_complete && balance < kCentsLimit && balance > -kCentsLimit) {
                build_cents(a, level);
                continue;
            }
            stop = Stop::doubles;
            break;
        } else {
            stop = Stop::no;  // below the row's stop_below
        }
        batch.add(stop == Stop::yes);
        stop = Stop::ended;
        if (!batch.may_start_another()) break;
        balance = last = a.cents_start;
        row = first;
        last_set = 0;
        spun = false;
    }
    s.balance_cents = balance;
    s.last_cents = last;
    s.level = static_cast<int>(row - a.rows);
    s.last_set = last_set != 0;
    s.spun = spun;
    budget = n;
    return stop;
}

// Spins in doubles until the session ends, its spin budget runs out, or a
// spin could not be made exactly in native numbers.  IntBalance: balance
// and amounts are ints (no rounding; the bound on ints is checked before
// every spin).
template <bool IntBalance, class Draws>
ORV_SPIN_LOOP Stop spin_doubles(NativeArgs& a, NativeState& s, Draws& draws, long long& budget) {
    auto money = [](double x) { return IntBalance ? x : round2(x); };
    for (;;) {
        if (!(s.balance < a.target)) return s.balance >= a.target ? Stop::yes : Stop::no;
        if (s.level > kNativeLevels) return Stop::generic;
        if (s.level > a.levels) build_steps(a, s.level);
        const NativeArgs::Step* step = &a.steps[s.level];
        if (!step->exact) return Stop::generic;
        if (IntBalance && !(std::fabs(s.balance) + step->reach < kExactInts)) return Stop::generic;

        // The stake is this level's: a stake repeated at level 4 or more is the
        // one set when the level was reached, the same amount.
        if (s.balance - step->stake < a.stop_bound) return s.balance >= a.target ? Stop::yes : Stop::no;
        if (budget <= 0) return Stop::pause;  // before a spin, once the session's end is ruled out
        --budget;
        s.spun = true;
        s.balance = money(s.balance - step->deduction);

        const int result = draws.below37();
        if (!kWins[result]) {
            s.level += 1;
            continue;
        }
        s.balance = money(s.balance + (kEdges[result] ? step->edge : step->inner));
        if (step->resets || s.balance >= s.last_balance) {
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
    g.checked = true;  // the native session checked for an end at its start
    return g;
}

}  // namespace

Sessions::Sessions(PyObject* module, SessionArgs args)
    : module_(module), args_(args), draws_(module), spins_to_signal_check_(kSpinsBetweenSignalChecks),
      borrowed_left_(kBorrowedSpins) {}

Sessions::~Sessions() = default;

bool Sessions::play() {
    long long played = 0;
    return play(1, played) == 1;
}

long long Sessions::play(long long passes, long long& played) {
    Batch batch{passes};
    do {
        if (!native_known_) {
            native_ = native_args(args_);
            native_known_ = true;
        }
        if (native_ && native_draws()) {
            play_native(batch);
        } else {
            GenericSession session = start_generic(args_);
            batch.add(finish_generic(module_, session));
        }
    } while (batch.may_start_another());
    played = batch.played;
    return batch.yes;
}

bool Sessions::native_draws() {
    if (draws_.held()) return true;
    if (borrowed_left_ <= 0) return draws_.acquire();
    if (borrowed_runs_ != interpreter_runs() || !borrowing_) {
        PyObject* generator = standard_generator(module_);
        borrowing_ = false;
        if (generator) {
            refill_setting();  // a faulty ORV_DRAWS is refused by the native draws, the borrowed ones too
            borrowed_.bind(generator);
            borrowing_ = true;
        }
        borrowed_runs_ = interpreter_runs();
    }
    return borrowing_;
}

// The check for an end, at the start of the first native session: whether
// its first spin passes its stop test is known from the arguments.
void Sessions::check_for_an_end(const NativeArgs& a) {
    if (end_checked_) return;
    end_checked_ = true;
    if (a.unit != 0.0) return;
    const double balance = round_amount(a.initial_balance);
    if (!(balance < a.target) || balance - a.steps[1].stake < a.stop_bound) return;
    const double infinity = std::numeric_limits<double>::infinity();
    const char* reason =
        endless_reason(a.base_unit.value, balance, a.target == infinity, !(a.stop_bound > -infinity));
    if (reason) refuse_endless(args_.base_unit, reason);
}

void Sessions::play_native(Batch& batch) {
    NativeArgs& a = *native_;
    check_for_an_end(a);
    NativeState s = start_native(a);
    for (;;) {
        const bool held = draws_.held();
        long long budget = held ? spins_to_signal_check_ : std::min(spins_to_signal_check_, borrowed_left_);
        const long long before = budget;
        Stop stop;
        if (s.in_cents) {
            stop = held ? spin_cents(a, s, draws_.engine(), budget, batch) : spin_cents(a, s, borrowed_, budget, batch);
        } else if (a.int_balance) {
            stop = held ? spin_doubles<true>(a, s, draws_.engine(), budget)
                        : spin_doubles<true>(a, s, borrowed_, budget);
        } else {
            stop = held ? spin_doubles<false>(a, s, draws_.engine(), budget)
                        : spin_doubles<false>(a, s, borrowed_, budget);
        }
        spins_to_signal_check_ -= before - budget;
        if (!held) borrowed_left_ -= before - budget;
        switch (stop) {
            case Stop::yes:
            case Stop::no:
                batch.add(stop == Stop::yes);
                return;
            case Stop::ended:
                return;
            case Stop::doubles:
                leave_cents(s);
                continue;
            case Stop::pause:
                if (spins_to_signal_check_ <= 0) {
                    draws_.release();
                    spins_to_signal_check_ = kSpinsBetweenSignalChecks;
                    interpreter_may_run();
                    if (PyErr_CheckSignals() < 0) throw py::error_already_set();
                }
                if (native_draws()) continue;  // a signal handler may have replaced `random`
                break;
            case Stop::generic:
                draws_.release();
                break;
        }
        GenericSession session = to_generic(args_, a, s);
        batch.add(finish_generic(module_, session));
        return;
    }
}

}  // namespace orv::strategy::estimates
