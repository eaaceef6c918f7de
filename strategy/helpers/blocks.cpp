// Stake rounding up to whole blocks of k base units:
// round(ceil(value / (k * base_unit)) * (k * base_unit), 2).
#include "common/args.hpp"
#include "strategy/core/api.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

constexpr const char* kParams[] = {"base_unit", "value"};

// Example with k = 4, base_unit 0.5 and value 3.1: the block is 2.0, the quotient 1.55, its
// ceiling 2 and the result 4.0. A negative value moves towards zero: -3.1 gives -2.0.
object nearest_multiple(PyObject* self, long k, handle base_unit, handle value) {
    object unit_block = mul(integer(k), base_unit);
    // math.ceil(value / unit_block) * unit_block: the callee first.
    object ceil = Namespace(self).get(names::math).attr("ceil");
    // If both the look-up of math.ceil and this division would fail, the look-up's error is the
    // one raised.
    object quotient = truediv(value, unit_block);
    object nearest = mul(ceil(quotient), unit_block);
    return round2(nearest);
}

PyObject* entry(const char* name, long k, PyObject* self, PyObject* const* args,
                Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[2];
    // On a failed binding the null goes straight back to the interpreter, and nothing is computed.
    if (!bind_arguments({name, kParams, 2}, args, nargsf, kwnames, bound)) return nullptr;
    return guarded([&] { return nearest_multiple(self, k, bound[0], bound[1]); });
}

}  // namespace

PyObject* nearest_multiple_of_4(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                PyObject* kwnames) {
    return entry("nearest_multiple_of_4", 4, self, args, nargsf, kwnames);
}

PyObject* nearest_multiple_of_5(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                PyObject* kwnames) {
    return entry("nearest_multiple_of_5", 5, self, args, nargsf, kwnames);
}

}  // namespace orv::strategy
