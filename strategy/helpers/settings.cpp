// The host's settings file: reading it (None while it is empty) and picking
// the pause, minutes, mode and variant out of the decoded form data.
#include "strategy/core/api.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

object read_settings(PyObject* self, handle file_path) {
    Namespace ns(self);
    object size = ns.get(names::os).attr("stat")(file_path).attr("st_size");
    if (eq(size, integer(0))) return py::none();

    object file = steal_or_throw(
        PyObject_CallFunction(kept().open, "Os", file_path.ptr(), "r"));
    object data;
    try {
        data = ns.get(names::json).attr("load")(file);
    } catch (py::error_already_set&) {
        file.attr("close")();
        throw;
    }
    file.attr("close")();
    return data;
}

object pause_settings(handle data) {
    constexpr const char* keys[] = {"pause", "mins", "option_menu_mode", "option_menu_tandrel_pim"};
    py::tuple items(4);
    for (int i = 0; i < 4; ++i) items[i] = data.attr("get")(keys[i]);
    return std::move(items);
}

}  // namespace

PyObject* read_data_from_file(PyObject* self, PyObject* file_path) {
    return guarded([&] { return read_settings(self, file_path); });
}

PyObject* process_pause_mins(PyObject*, PyObject* data) {
    return guarded([&] { return pause_settings(data); });
}

}  // namespace orv::strategy
