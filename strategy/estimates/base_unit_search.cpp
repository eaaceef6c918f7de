#include "common/args.hpp"
#include "strategy/api.hpp"

namespace orv::strategy {
namespace {
constexpr const char* kParams[] = {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "reserved"};
}  // namespace

PyObject* Orv_Tandrel_Pim_Optimal_Base_Unit(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[7];
    if (!bind_arguments({"Orv_Tandrel_Pim_Optimal_Base_Unit", kParams, 7}, args, nargsf, kwnames, bound)) return nullptr;
    PyErr_SetString(PyExc_NotImplementedError, "Orv_Tandrel_Pim_Optimal_Base_Unit is not implemented yet");
    return nullptr;
}

}  // namespace orv::strategy
