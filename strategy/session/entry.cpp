#include "common/args.hpp"
#include "strategy/api.hpp"

namespace orv::strategy {
namespace {
constexpr const char* kParams[] = {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr", "version", "liveStats"};
}  // namespace

PyObject* Orv_Tandrel_Pim_Strategy(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[11];
    if (!bind_arguments({"Orv_Tandrel_Pim_Strategy", kParams, 11}, args, nargsf, kwnames, bound)) return nullptr;
    PyErr_SetString(PyExc_NotImplementedError, "Orv_Tandrel_Pim_Strategy is not implemented yet");
    return nullptr;
}

}  // namespace orv::strategy
