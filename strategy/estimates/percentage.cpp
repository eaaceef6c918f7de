#include "common/args.hpp"
#include "strategy/api.hpp"

namespace orv::strategy {
namespace {
constexpr const char* kParams[] = {"base_unit", "initial_balance", "goal", "max_loss", "reserved", "messages_off"};
}  // namespace

PyObject* Orv_Tandrel_Pim_Percentage(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[6];
    if (!bind_arguments({"Orv_Tandrel_Pim_Percentage", kParams, 6}, args, nargsf, kwnames, bound)) return nullptr;
    PyErr_SetString(PyExc_NotImplementedError, "Orv_Tandrel_Pim_Percentage is not implemented yet");
    return nullptr;
}

}  // namespace orv::strategy
