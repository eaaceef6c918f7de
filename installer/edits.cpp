#include "installer/edits.hpp"

#include "common/args.hpp"

namespace orv::installer {
namespace {

constexpr const char* kInsertParams[] = {"file_path", "code_to_add", "target_line"};
constexpr const char* kDeleteParams[] = {"file_path", "start_markers"};

template <const char* const* Params, Py_ssize_t N>
PyObject* not_yet(const char* name, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[N];
    if (!orv::bind_arguments({name, Params, N}, args, nargsf, kwnames, bound)) return nullptr;
    PyErr_Format(PyExc_NotImplementedError, "%s is not implemented yet", name);
    return nullptr;
}

#define ORV_STUB(fname, params, n)                                                         \
    PyObject* fname(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) { \
        return not_yet<params, n>(#fname, args, nargsf, kw);                              \
    }
ORV_STUB(add_code_after_line, kInsertParams, 3)
ORV_STUB(add_code_after_two_lines, kInsertParams, 3)
ORV_STUB(add_code_after_three_lines, kInsertParams, 3)
ORV_STUB(delete_blocks_from_html_file, kDeleteParams, 2)
ORV_STUB(delete_blocks_from_js_file, kDeleteParams, 2)
#undef ORV_STUB

#define ORV_FAST(name) \
    {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(name)), \
     METH_FASTCALL | METH_KEYWORDS, nullptr}

}  // namespace

PyMethodDef edit_functions[] = {
    ORV_FAST(add_code_after_line),
    ORV_FAST(add_code_after_two_lines),
    ORV_FAST(add_code_after_three_lines),
    ORV_FAST(delete_blocks_from_html_file),
    ORV_FAST(delete_blocks_from_js_file),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace orv::installer
