#include "common/file_path.hpp"

namespace orv {

void refuse_descriptor(py::handle file_path) {
    if (!PyIndex_Check(file_path.ptr())) return;
    PyErr_Format(PyExc_TypeError, "expected str, bytes or os.PathLike object, not %.200s",
                 Py_TYPE(file_path.ptr())->tp_name);
    throw py::error_already_set();
}

}  // namespace orv
