// Orv_Tandrel_Pim_Strategy: one live session, from start-up through the play
// loop its variant and mode choose to the session end.  Nothing is caught: an
// exception ends the call at once and the session end does not run.
#include "common/args.hpp"
#include "strategy/core/api.hpp"
#include "strategy/cycle/cycle.hpp"
#include "strategy/session/dispatch.hpp"
#include "strategy/session/session.hpp"

namespace orv::strategy {
namespace {

constexpr const char* kParams[] = {"casino", "table",  "currency", "base_unit",
                                   "initial_balance", "goal", "max_loss", "number",
                                   "to_addr", "version", "liveStats"};

py::object play_session(PyObject* self, PyObject* const* bound) {
    auto param = [&](int i) { return py::reinterpret_borrow<py::object>(bound[i]); };
    Session s(self);
    s.casino = param(0);
    s.table = param(1);
    s.currency = param(2);
    s.base_unit = param(3);
    s.initial_balance = param(4);
    s.goal = param(5);
    s.max_loss = param(6);
    s.number = param(7);
    s.to_addr = param(8);
    s.version = param(9);
    s.liveStats = param(10);

    start_up(s);
    if (const Loop* loop = dispatch(s)) play_loop(s, *loop);
    session_end(s);
    return py::none();
}

}  // namespace

PyObject* Orv_Tandrel_Pim_Strategy(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                   PyObject* kwnames) {
    PyObject* bound[11];
    if (!bind_arguments({"Orv_Tandrel_Pim_Strategy", kParams, 11}, args, nargsf, kwnames, bound))
        return nullptr;
    return guarded([&] { return play_session(self, bound); });
}

}  // namespace orv::strategy
