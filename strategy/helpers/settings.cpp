// The host's settings file: reading it (None while it is empty) and picking
// the pause, minutes, mode and variant out of the decoded form data.
#include "common/file_path.hpp"
#include "strategy/core/api.hpp"
#include "strategy/core/pyops.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

// A file whose __exit__ swallowed the decoding error leaves data unbound.
[[noreturn]] void throw_unbound_data() {
    PyErr_SetString(PyExc_UnboundLocalError,
                    "cannot access local variable 'data' where it is not associated with a value");
    throw py::error_already_set();
}

object read_settings(PyObject* self, handle file_path) {
    refuse_descriptor(file_path);
    Namespace ns(self);
    object size = ns.get(names::os).attr("stat")(file_path).attr("st_size");
    if (eq(size, integer(0))) return py::none();

    // with open(file_path, "r") as file: data = json.load(file)
    object file = steal_or_throw(PyObject_CallFunction(kept().open, "Os", file_path.ptr(), "r"));
    object data = values::with_block(file, [&](handle f) { return ns.get(names::json).attr("load")(f); });
    if (!data) throw_unbound_data();
    return data;
}

object pause_settings(handle data) {
    constexpr const char* keys[] = {"pause", "mins", "option_menu_mode", "option_menu_tandrel_pim"};
    py::tuple items(4);
    for (int i = 0; i < 4; ++i) items[i] = data.attr("get")(keys[i]);
    return items;
}

}  // namespace

PyObject* read_data_from_file(PyObject* self, PyObject* file_path) {
    return guarded([&] { return read_settings(self, file_path); });
}

PyObject* process_pause_mins(PyObject*, PyObject* data) {
    return guarded([&] { return pause_settings(data); });
}

}  // namespace orv::strategy
