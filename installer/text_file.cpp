#include "installer/text_file.hpp"

namespace orv::installer {
namespace {

// The `with` statement around the file object `manager`: __enter__, the body
// with what it returned, then __exit__, with the body's exception when there
// is one, which then goes on (file objects never suppress it).
template <class Body>
void with_file(const py::object& manager, Body&& body) {
    py::handle cls = py::type::handle_of(manager);
    py::object enter = cls.attr("__enter__");
    py::object exit = cls.attr("__exit__");
    py::object file = enter(manager);
    try {
        body(file);
    } catch (py::error_already_set& e) {
        py::object traceback = e.trace() ? e.trace() : py::none();
        exit(manager, e.type(), e.value(), traceback);
        throw;
    }
    exit(manager, py::none(), py::none(), py::none());
}

// A new, empty file next to `target`, created with `open(temp, "x")` so that
// no existing file is ever taken over.  Sets `temp` to its path.
py::object create_temp_file(py::handle open, const py::object& os, const py::object& target,
                            py::object& temp) {
    static unsigned long counter = 0;
    py::object path = os.attr("path");
    py::object folder = path.attr("dirname")(target);
    py::object base = path.attr("basename")(target);
    for (int attempt = 0;; ++attempt) {
        py::object name = py::str(".{}.{}-{}.tmp").format(base, os.attr("getpid")(), ++counter);
        temp = path.attr("join")(folder, name);
        try {
            return open(temp, "x");
        } catch (py::error_already_set& e) {
            if (attempt < 100 && e.matches(PyExc_FileExistsError)) continue;
            throw;
        }
    }
}

// The old file's permission bits on the new one, where the file system keeps
// them (a failure leaves the new file with the default ones).
void copy_mode(const py::object& os, const py::object& from, const py::object& to) {
    try {
        py::object mode = os.attr("stat")(from).attr("st_mode");
        os.attr("chmod")(to, mode & py::int_(07777));
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OSError)) throw;
    }
}

// Removes the unfinished new file; the error that got us here is the one
// that counts, so a failure to remove it is not reported over it.
void remove_unfinished(const py::object& os, const py::object& temp) {
    try {
        os.attr("remove")(temp);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OSError)) throw;
    }
}

}  // namespace

py::list read_lines(py::handle open, py::handle file_path) {
    py::object lines;
    with_file(open(file_path, "r"), [&](py::handle file) { lines = file.attr("readlines")(); });
    return py::list(std::move(lines));
}

void rewrite_lines(py::handle open, py::handle file_path, py::handle new_lines) {
    // Refused here exactly where `open(file_path, "w")` would be refused, but
    // without emptying the file.
    with_file(open(file_path, "a"), [](py::handle) {});

    py::object os = py::module_::import("os");
    py::object target = os.attr("path").attr("realpath")(os.attr("fsdecode")(file_path));
    py::object temp;
    py::object manager = create_temp_file(open, os, target, temp);
    try {
        with_file(manager, [&](py::handle file) { file.attr("writelines")(new_lines); });
        copy_mode(os, target, temp);
        os.attr("replace")(temp, target);
    } catch (...) {
        remove_unfinished(os, temp);
        throw;
    }
}

}  // namespace orv::installer
