/*
 * Turns each step of a session in the host into a Python call, with its arguments taken from the
 * Session. Apart from open(), which is kept, functions are looked up by name again at each call,
 * so one that is rebound takes effect the next time. Where an argument comes as an Arg, the
 * function is fetched first and get() is called afterwards, in argument order, as Python evaluates
 * a call. Failures travel as C++ exceptions. The graph window lives in the Session:
 * live_graph::open() must have stored it before update() or run() is used.
 */
#include "strategy/host/host.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/core/values.hpp"

#include <initializer_list>
#include <vector>

namespace orv::strategy {
namespace {

using host::Arg;
using py::handle;
using py::object;

namespace op {
const Name can_I_bet{"can_I_bet"};
const Name bet_time_closed{"bet_time_closed"};
const Name is_light{"is_light"};
const Name result_check{"result_check"};
const Name mute{"mute"};
const Name speak_message{"speak_message"};
const Name max_bets{"max_bets"};
const Name get_base_units{"get_base_units"};
const Name find_best_combination{"find_best_combination"};
const Name optimize_bet_placement{"optimize_bet_placement"};
const Name click_at{"click_at"};
const Name click_at_base_unit{"click_at_base_unit"};
const Name click_on_number{"click_on_number"};
const Name click_on_square{"click_on_square"};
const Name click_on_black{"click_on_black"};
const Name click_at_undo{"click_at_undo"};
const Name click_at_repeat{"click_at_repeat"};
const Name click_at_double{"click_at_double"};
const Name format_time{"format_time"};
const Name save_balance{"save_balance"};
const Name save_data{"save_data"};
const Name send_email{"send_email"};
const Name sleep{"sleep"};
const Name time{"time"};
const Name size{"size"};
const Name getenv{"getenv"};
const Name path{"path"};
const Name join{"join"};
const Name makedirs{"makedirs"};
const Name now{"now"};
const Name date{"date"};
const Name strftime{"strftime"};
const Name LiveGraph{"LiveGraph"};
const Name update_graph{"update_graph"};
const Name keep_alive{"keep_alive"};
const Name run{"run"};
}  // namespace op

object attribute(handle owner, const Name& name) {
    return steal_or_throw(PyObject_GetAttr(owner.ptr(), name.get()));
}

// callable(*args), or with keyword values when kwnames is a tuple of names
// for the last arguments.
object call(handle callable, std::initializer_list<handle> args, handle kwnames = handle()) {
    // These pointers are borrowed, so whatever `args` refers to must outlive the call. That is why
    // the callers keep computed values in named locals.
    std::vector<PyObject*> argv;
    argv.reserve(args.size());
    for (handle a : args) argv.push_back(a.ptr());
    Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames.ptr()) : 0;
    // Vectorcall wants the count of positional arguments only, with the keyword values at the tail
    // of the array. send_email() passes 12 values and one name, so this gives 11.
    Py_ssize_t npos = static_cast<Py_ssize_t>(argv.size()) - nkw;
    return steal_or_throw(
        PyObject_Vectorcall(callable.ptr(), argv.data(), static_cast<size_t>(npos), kwnames.ptr()));
}

object global(const Session& s, const Name& name) { return Namespace(s.self).get(name); }

// Rovanta.<operation>, looked up now.
object operation(const Session& s, const Name& name) {
    return attribute(global(s, names::Rovanta), name);
}

// Rovanta.<operation>(*args), for arguments that are values at hand.
object rovanta(const Session& s, const Name& name, std::initializer_list<handle> args) {
    // Fit only for arguments already evaluated. One that still has to be computed would run before
    // the look-up here, so those callers use operation() and call() separately.
    return call(operation(s, name), args);
}

object module_call(const Session& s, const Name& module, const Name& function,
                   std::initializer_list<handle> args) {
    return call(attribute(global(s, module), function), args);
}

}  // namespace

namespace host {

// The answer is judged by Python truth, so the host may return any object and not just a bool; an
// error while testing it is thrown.
bool can_I_bet(const Session& s) { return pyops::truth(rovanta(s, op::can_I_bet, {s.casino, s.table})); }

bool bet_time_closed(const Session& s) {
    return pyops::truth(rovanta(s, op::bet_time_closed, {s.casino, s.table}));
}

bool is_light(const Session& s) { return pyops::truth(rovanta(s, op::is_light, {s.casino, s.table})); }

object result_check(const Session& s, long k) {
    // Making an int before the look-up runs no caller's code, so the order does not show.
    object index = pyops::integer(k);
    return rovanta(s, op::result_check, {s.casino, s.table, index});
}

void mute(const Session& s) { rovanta(s, op::mute, {s.casino, s.table}); }

void speak_message(const Session& s) { rovanta(s, op::speak_message, {}); }

object max_bets(const Session& s) { return rovanta(s, op::max_bets, {s.casino, s.table}); }

object get_base_units(const Session& s) {
    return rovanta(s, op::get_base_units, {s.casino, s.table, s.currency});
}

object find_best_combination(const Session& s, Arg amount) {
    // The look-up comes before amount.get(), so when the operation is missing its error is raised
    // and the amount is never evaluated.
    object f = operation(s, op::find_best_combination);
    object value = amount.get();
    return call(f, {s.casino, s.table, s.currency, value, s.version});
}

object optimize_bet_placement(const Session& s, Arg total) {
    object f = operation(s, op::optimize_bet_placement);
    // The constant stands before the total in the call and is made before it, which keeps the
    // left-to-right order.
    object corners = pyops::integer(5);
    object value = total.get();
    return call(f, {s.casino, s.table, s.currency, corners, value, s.version});
}

void click_at(const Session& s, Arg x, Arg y) {
    object f = operation(s, op::click_at);
    // x is evaluated before y, and the two locals own the values while call() borrows them.
    object x_value = x.get();
    object y_value = y.get();
    call(f, {x_value, y_value});
}

void click_at_base_unit(const Session& s, Arg chip) {
    object f = operation(s, op::click_at_base_unit);
    object value = chip.get();
    call(f, {s.casino, s.table, s.currency, value, s.balance, s.initial_balance, s.version});
}

void click_on_number(const Session& s, handle n) { rovanta(s, op::click_on_number, {s.casino, s.table, n}); }

void click_on_square(const Session& s, Arg n) {
    object f = operation(s, op::click_on_square);
    object value = n.get();
    call(f, {s.casino, s.table, value});
}

void click_on_black(const Session& s) { rovanta(s, op::click_on_black, {s.casino, s.table}); }

void click_at_undo(const Session& s) {
    rovanta(s, op::click_at_undo, {s.casino, s.table, s.balance, s.initial_balance});
}

void click_at_repeat(const Session& s) {
    rovanta(s, op::click_at_repeat, {s.casino, s.table, s.initial_balance, s.version});
}

void click_at_double(const Session& s) {
    rovanta(s, op::click_at_double, {s.casino, s.table, s.initial_balance, s.version});
}

object format_time(const Session& s, Arg seconds) {
    object f = operation(s, op::format_time);
    object value = seconds.get();
    return call(f, {value});
}

void save_balance(const Session& s, handle values) { rovanta(s, op::save_balance, {values}); }

void save_data(const Session& s, handle record) { rovanta(s, op::save_data, {record}); }

void send_email(const Session& s, handle result, handle total_time, Arg from_addr) {
    static PyObject* kwnames = nullptr;
    // The tuple of keyword names is built on first use and its reference is kept from then on. If
    // building it throws, the pointer stays null and the next call tries again.
    if (!kwnames) kwnames = steal_or_throw(Py_BuildValue("(s)", "from_addr")).release().ptr();
    object f = operation(s, op::send_email);
    // The variant is read before the sender is evaluated, following their places in the call; the
    // sender comes last because it is the keyword argument.
    object variant = s.setting(3);
    object sender = from_addr.get();
    call(f,
         {s.casino, s.table, s.to_addr, result, s.currency, s.base_unit, s.initial_balance, s.balance,
          s.goal, total_time, variant, sender},
         kwnames);
}

// The float object converts to an Arg, so this reaches the overload below and does not call
// itself.
void sleep(const Session& s, double seconds) { sleep(s, pyops::real(seconds)); }

void sleep(const Session& s, Arg seconds) {
    object f = attribute(global(s, names::time), op::sleep);
    object value = seconds.get();
    call(f, {value});
}

object clock(const Session& s) { return module_call(s, names::time, op::time, {}); }

object screen_size(const Session& s) { return module_call(s, names::pyautogui, op::size, {}); }

object getenv(const Session& s, const char* name) {
    // With no default given, os.getenv returns None for an unset variable, so the caller must be
    // ready for that.
    object key = values::text(name);
    return module_call(s, names::os, op::getenv, {key});
}

object getenv(const Session& s, const char* name, const char* default_value) {
    // The default is passed on to os.getenv, which returns it only when the variable is unset; a
    // variable set to an empty string comes back empty.
    object key = values::text(name);
    object fallback = values::text(default_value);
    return module_call(s, names::os, op::getenv, {key, fallback});
}

object path_join(const Session& s, Arg folder, const char* name) {
    // Both attribute steps are done before folder.get(), so a failure in either leaves the folder
    // unevaluated.
    object join = attribute(attribute(global(s, names::os), op::path), op::join);
    object head = folder.get();
    object tail = values::text(name);
    return call(join, {head, tail});
}

void make_folders(const Session& s, handle path) {
    static PyObject* kwnames = nullptr;
    if (!kwnames) kwnames = steal_or_throw(Py_BuildValue("(s)", "exist_ok")).release().ptr();
    // With exist_ok true a folder that is already there is no error, so this can be repeated for
    // the same path; missing parent folders are made too.
    call(attribute(global(s, names::os), op::makedirs), {path, Py_True}, kwnames);
}

object today_text(const Session& s) {
    // `now` is looked up directly on the global `datetime`, so that name has to be bound to the
    // class and not to the module of the same name.
    object now = module_call(s, names::datetime, op::now, {});
    object today = call(attribute(now, op::date), {});
    object format = values::text("%d/%m/%Y");
    return call(attribute(today, op::strftime), {format});
}

object read_data_from_file(const Session& s, handle file_path) {
    // Called through the module's global and not as the C++ function, so a replacement bound to
    // that name is honoured. The three helpers below do the same.
    return call(global(s, names::read_data_from_file), {file_path});
}

object process_pause_mins(const Session& s, handle data) {
    return call(global(s, names::process_pause_mins), {data});
}

object nearest_multiple_of_4(const Session& s, handle base_unit, handle value) {
    return call(global(s, names::nearest_multiple_of_4), {base_unit, value});
}

object nearest_multiple_of_5(const Session& s, handle base_unit, handle value) {
    return call(global(s, names::nearest_multiple_of_5), {base_unit, value});
}

object open_file(handle path, const char* mode) {
    object mode_text = values::text(mode);
    // Uses the kept open, as the settings reader does, so rebinding the name in the module has no
    // effect here. The file is returned open, and closing it is left to the caller.
    return call(kept().open, {path, mode_text});
}

}  // namespace host

namespace live_graph {

namespace {

// The window start-up opened; UnboundLocalError when it opened none.
handle window(const Session& s) {
    if (!s.live_graph) {
        PyErr_SetString(PyExc_UnboundLocalError,
                        "cannot access local variable 'live_graph' where it is not associated with a value");
        throw py::error_already_set();
    }
    // The handle is borrowed from the session, which owns the window, so it must not outlive
    // s.live_graph.
    return s.live_graph;
}

}  // namespace

void open(Session& s) {
    object window_class = attribute(global(s, names::Live_Graph), op::LiveGraph);
    object title = values::text("Live Stats");
    object variant = s.setting(3);
    object icon = values::text("assets/Rovanta_logo.ico");
    // Stored only once the constructor has returned: if it throws, the session keeps what it had,
    // and with no earlier window the later calls raise the error above.
    s.live_graph = call(window_class, {title, variant, icon, s.initial_balance});
}

void update(const Session& s, host::Arg label, handle spins, handle balances, host::Arg bet) {
    // The window is checked first, so when there is none the error comes before the label or the
    // bet is evaluated.
    object update_graph = attribute(window(s), op::update_graph);
    object label_value = label.get();
    object bet_value = bet.get();
    call(update_graph, {label_value, spins, balances, bet_value});
    // Reached only when update_graph returned without an error; the window is fetched from the
    // session again for this second call.
    call(attribute(window(s), op::keep_alive), {});
}

void run(const Session& s) { call(attribute(window(s), op::run), {}); }

}  // namespace live_graph

}  // namespace orv::strategy
