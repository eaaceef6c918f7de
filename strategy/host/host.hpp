// The host as the session sees it: every operation of the host's main module
// `Rovanta`, of the live statistics window and of the platform modules the
// session uses.  Each function looks its module up in the strategy module's
// namespace at the moment of the call (so a module global the host rebinds is
// the one used from then on), passes positional arguments only, in the one
// layout every call site of that operation shares, and catches nothing.
#pragma once

#include "strategy/state/state.hpp"

#include <type_traits>

namespace orv::strategy::host {

using py::handle;
using py::object;

// One argument of a host call.  The interpreter evaluates `Rovanta.op(a, f(b))`
// callee first (the module global, then its attribute), then the arguments
// from left to right.  A value at hand is passed as it is; an expression that
// calls into the interpreter is passed as a function (a lambda returning the
// object), which the facade runs once the operation has been looked up and
// the arguments before it have been evaluated.  The function must outlive the
// call (a lambda written in the call's argument list does).
class Arg {
  public:
    Arg(handle value) : value_(value) {}
    Arg(PyObject* value) : value_(value) {}
    template <class F, std::enable_if_t<!std::is_base_of_v<handle, std::decay_t<F>> &&
                                            std::is_invocable_r_v<object, F&>,
                                        int> = 0>
    Arg(F&& compute)
        : compute_(&run<std::remove_reference_t<F>>),
          function_(const_cast<void*>(static_cast<const void*>(&compute))) {}

    // The value, evaluating the expression now (once per call of get).
    object get() const {
        return compute_ ? compute_(function_) : py::reinterpret_borrow<object>(value_);
    }

  private:
    template <class F>
    static object run(void* f) { return (*static_cast<F*>(f))(); }

    handle value_;
    object (*compute_)(void*) = nullptr;
    void* function_ = nullptr;
};

// Table state; tests are taken by their truth value.
bool can_I_bet(const Session& s);        // (casino, table)
bool bet_time_closed(const Session& s);  // (casino, table)
bool is_light(const Session& s);         // (casino, table)
object result_check(const Session& s, long k);  // (casino, table, k)

// Sound.
void mute(const Session& s);           // (casino, table)
void speak_message(const Session& s);  // ()

// Table limits and chips.
object max_bets(const Session& s);                        // (casino, table)
object get_base_units(const Session& s);                  // (casino, table, currency)
object find_best_combination(const Session& s, Arg amount);  // (casino, table, currency, amount, version)
object optimize_bet_placement(const Session& s, Arg total);  // (casino, table, currency, 5, total, version)

// Placement.
void click_at(const Session& s, Arg x, Arg y);
void click_at_base_unit(const Session& s, Arg chip);  // (casino, table, currency, chip, balance, initial_balance, version)
void click_on_number(const Session& s, handle n);        // (casino, table, n)
void click_on_square(const Session& s, Arg n);        // (casino, table, n)
void click_on_black(const Session& s);                   // (casino, table)
void click_at_undo(const Session& s);                    // (casino, table, balance, initial_balance)
void click_at_repeat(const Session& s);                  // (casino, table, initial_balance, version)
void click_at_double(const Session& s);                  // (casino, table, initial_balance, version)

// Records and report.
object format_time(const Session& s, Arg seconds);
void save_balance(const Session& s, handle values);
void save_data(const Session& s, handle record);
// The eleven report fields, positional (number[3] read after the lookup), and
// the keyword from_addr.
void send_email(const Session& s, handle result, handle total_time, Arg from_addr);

// Platform: time.sleep, time.time, pyautogui.size, os and datetime.
void sleep(const Session& s, double seconds);
void sleep(const Session& s, Arg seconds);
object clock(const Session& s);
object screen_size(const Session& s);
object getenv(const Session& s, const char* name);
object getenv(const Session& s, const char* name, const char* default_value);
object path_join(const Session& s, Arg folder, const char* name);
void make_folders(const Session& s, handle path);  // os.makedirs(path, exist_ok=True)
object today_text(const Session& s);               // datetime.now().date().strftime("%d/%m/%Y")

// The strategy's own module functions, looked up by name like any global.
object read_data_from_file(const Session& s, handle file_path);
object process_pause_mins(const Session& s, handle data);
object nearest_multiple_of_4(const Session& s, handle base_unit, handle value);
object nearest_multiple_of_5(const Session& s, handle base_unit, handle value);

// The kept builtin open: open(path, mode).
object open_file(handle path, const char* mode);

}  // namespace orv::strategy::host

// The live statistics window (Live_Graph.LiveGraph).  Every caller tests
// liveStats first; these functions never test it.  liveStats is asked afresh
// at each test, so a window may be used that start-up never opened: that use
// raises UnboundLocalError for live_graph, as the interpreter does for a
// local that was never bound, before any argument is evaluated.
namespace orv::strategy::live_graph {

// live_graph = Live_Graph.LiveGraph("Live Stats", number[3], "assets/Rovanta_logo.ico", initial_balance)
void open(Session& s);
// live_graph.update_graph(label, spins, balances, bet), then live_graph.keep_alive()
void update(const Session& s, host::Arg label, py::handle spins, py::handle balances, host::Arg bet);
void run(const Session& s);

}  // namespace orv::strategy::live_graph
