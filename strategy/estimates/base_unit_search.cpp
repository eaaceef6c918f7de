// Orv_Tandrel_Pim_Optimal_Base_Unit(casino, table, currency, initial_balance,
// goal, max_loss, reserved): the table's chip with the highest estimated
// percentage (the first of equal ones) and that percentage.
//
// A chip is admissible when chip <= goal, chip <= initial_balance and
// chip <= max_loss hold, in this order, and chip > 0: a chip of 0 or less
// would play sessions that stake nothing, so it gets 0.0 without an estimate.
#include "common/args.hpp"
#include "strategy/core/api.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

constexpr const char* kParams[] = {"casino", "table", "currency", "initial_balance", "goal", "max_loss",
                                   "reserved"};
const Name kGetBaseUnits{"get_base_units"};
const Name kIndex{"index"};

bool admissible(handle chip, handle initial_balance, handle goal, handle max_loss) {
    return le(chip, goal) && le(chip, initial_balance) && le(chip, max_loss) && gt(chip, integer(0));
}

object optimal_base_unit(PyObject* self, PyObject* const* bound) {
    handle casino = bound[0], table = bound[1], currency = bound[2];
    handle initial_balance = bound[3], goal = bound[4], max_loss = bound[5], reserved = bound[6];
    print_line("Please wait while calculating the optimal base unit ...");

    Namespace globals(self);
    object percentages = steal_or_throw(PyList_New(0));
    object rovanta = globals.get(names::Rovanta);
    object get_base_units = steal_or_throw(PyObject_GetAttr(rovanta.ptr(), kGetBaseUnits.get()));
    object base_units = get_base_units(casino, table, currency);

    object chips = steal_or_throw(PyObject_GetIter(base_units.ptr()));
    while (PyObject* next = PyIter_Next(chips.ptr())) {
        object chip = py::reinterpret_steal<object>(next);
        object percentage = real(0.0);
        if (admissible(chip, initial_balance, goal, max_loss)) {
            object estimate = globals.get(names::Orv_Tandrel_Pim_Percentage);
            PyObject* args[] = {chip.ptr(), initial_balance.ptr(), goal.ptr(), max_loss.ptr(), reserved.ptr(),
                                Py_True};
            percentage = steal_or_throw(PyObject_Vectorcall(estimate.ptr(), args, 6, nullptr));
        }
        if (PyList_Append(percentages.ptr(), percentage.ptr()) < 0) throw py::error_already_set();
    }
    if (PyErr_Occurred()) throw py::error_already_set();

    object max_percentage = steal_or_throw(PyObject_CallOneArg(kept().max, percentages.ptr()));
    object index = steal_or_throw(PyObject_CallMethodOneArg(percentages.ptr(), kIndex.get(), max_percentage.ptr()));
    object chosen = steal_or_throw(PyObject_GetItem(base_units.ptr(), index.ptr()));
    return py::make_tuple(chosen, max_percentage);
}

}  // namespace

PyObject* Orv_Tandrel_Pim_Optimal_Base_Unit(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                            PyObject* kwnames) {
    PyObject* bound[7];
    if (!bind_arguments({"Orv_Tandrel_Pim_Optimal_Base_Unit", kParams, 7}, args, nargsf, kwnames, bound))
        return nullptr;
    return guarded([&] { return optimal_base_unit(self, bound); });
}

}  // namespace orv::strategy
