#include "common/args.hpp"
#include "strategy/api.hpp"

namespace orv::strategy {
namespace {
constexpr const char* kParams[] = {"base_unit", "initial_balance", "goal", "max_loss"};
}  // namespace

PyObject* Orv_Tandrel_Pim_Simulator(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[4];
    if (!bind_arguments({"Orv_Tandrel_Pim_Simulator", kParams, 4}, args, nargsf, kwnames, bound)) return nullptr;
    PyErr_SetString(PyExc_NotImplementedError, "Orv_Tandrel_Pim_Simulator is not implemented yet");
    return nullptr;
}

}  // namespace orv::strategy
