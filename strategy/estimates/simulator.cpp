// Orv_Tandrel_Pim_Simulator(base_unit, initial_balance, goal, max_loss):
// one simulated session, "yes" when it reaches the goal, "no" when the
// stop-loss ends it.
#include "common/args.hpp"
#include "strategy/core/api.hpp"
#include "strategy/estimates/session.hpp"

namespace orv::strategy {
namespace {
constexpr const char* kParams[] = {"base_unit", "initial_balance", "goal", "max_loss"};
}  // namespace

PyObject* Orv_Tandrel_Pim_Simulator(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                    PyObject* kwnames) {
    PyObject* bound[4];
    if (!bind_arguments({"Orv_Tandrel_Pim_Simulator", kParams, 4}, args, nargsf, kwnames, bound)) return nullptr;
    return guarded([&] {
        estimates::Sessions sessions(self, {bound[0], bound[1], bound[2], bound[3]});
        const bool yes = sessions.play();
        sessions.pause();
        return estimates::answer(yes);
    });
}

}  // namespace orv::strategy
