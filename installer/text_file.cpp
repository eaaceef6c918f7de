#include "installer/text_file.hpp"

#include "common/errors.hpp"
#include "common/file_path.hpp"
#include "installer/system.hpp"

#include <cstring>


namespace orv::installer {
namespace {

// ------------------------------------------------------------ with blocks

// The `with` statement around the file object `manager`: __enter__, the body
// with what it returned, then __exit__, with the body's exception when there
// is one.  That exception goes on unless __exit__ answers true (a file object
// never does); an error of __exit__ itself carries it as its context.
// Returns false when the body's exception was suppressed.
template <class Body>
bool with_file(const py::object& manager, Body&& body) {
    py::handle cls = py::type::handle_of(manager);
    py::object enter = cls.attr("__enter__");
    py::object exit = cls.attr("__exit__");
    py::object file = enter(manager);
    return with_exit(exit, manager, [&] { body(file); });
}

void write_in_place(py::handle open, py::handle file_path, py::handle new_lines) {
    with_file(open(file_path, "w"), [&](py::handle file) { file.attr("writelines")(new_lines); });
}

// ------------------------------------------------ what the replace needs

bool has(const py::object& os, const char* name) { return py::hasattr(os, name); }

// `os.stat(path)`, or None when the file cannot be looked at (then an
// in-place rewrite does what the caller's `open` does with it).
py::object status_or_none(const py::object& os, const py::object& path) {
    try {
        return os.attr("stat")(path);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OSError)) throw;
        return py::none();
    }
}

// A regular file with one name: a new file put in its place would be the
// same file to everyone who opens it by that name.
bool replaceable(const py::object& stat_module, const py::object& status) {
    if (status.is_none()) return false;
    return truth(stat_module.attr("S_ISREG")(status.attr("st_mode"))) &&
           status.attr("st_nlink").cast<long long>() == 1;
}

// A sticky folder lets only the owner of a file (or of the folder) rename
// another file over it; a user who may write someone else's file there has
// to write it in place.
bool sticky_folder_forbids(const py::object& os, const py::object& stat_module,
                           const py::object& folder, const py::object& status) {
    if (!has(os, "geteuid")) return false;
    py::object folder_status = status_or_none(os, folder);
    if (folder_status.is_none()) return false;
    const long long mode = folder_status.attr("st_mode").cast<long long>();
    const long long sticky = stat_module.attr("S_ISVTX").cast<long long>();
    const long long me = os.attr("geteuid")().cast<long long>();
    return (mode & sticky) != 0 && me != 0 && status.attr("st_uid").cast<long long>() != me &&
           folder_status.attr("st_uid").cast<long long>() != me;
}

// ---------------------------------------------------- the new file's name

// `.<name>.rewrite-<pid>-<n>.tmp` beside the file `<name>`: hidden, and
// telling which process made it.
const char* const kTempMiddle = ".rewrite-";
const char* const kTempEnd = ".tmp";

py::str temp_prefix(const py::object& base) {
    return py::str(".{}{}").format(base, kTempMiddle);
}

bool process_alive(long long pid) {
#ifdef _WIN32
    if (pid <= 0 || pid > 0xFFFFFFFFLL) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const BOOL known = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return !known || code == STILL_ACTIVE;
#else
    if (pid <= 0 || pid > INT_MAX) return true;  // not a name this module makes
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

// The process id in `name` when it is the name of a new file that a rewrite
// of `base` made, else -1.
long long temp_owner(const py::str& prefix, const py::object& name) {
    if (!truth(name.attr("startswith")(prefix)) || !truth(name.attr("endswith")(kTempEnd))) return -1;
    const auto from = static_cast<Py_ssize_t>(py::len(prefix));
    const auto to = static_cast<Py_ssize_t>(py::len(name) - std::strlen(kTempEnd));
    if (to <= from) return -1;
    py::tuple parts = name[py::slice(from, to, 1)].attr("partition")("-");
    py::object pid = parts[0];
    py::object count = parts[2];
    for (const py::object& digits : {pid, count}) {
        if (!truth(digits.attr("isascii")()) || !truth(digits.attr("isdigit")())) return -1;
    }
    if (py::len(pid) > 12) return -1;
    return py::int_(pid).cast<long long>();
}

// Removes the new files that killed processes left beside the file `base` in
// `folder`.  A process that is still running may be writing its file; one
// that cannot be listed or removed is left for a later rewrite.
void remove_leftovers(const py::object& os, const py::object& folder, const py::object& base) {
    py::list names;
    try {
        names = os.attr("listdir")(folder);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OSError)) throw;
        return;
    }
    const py::str prefix = temp_prefix(base);
    const long long me = os.attr("getpid")().cast<long long>();
    for (py::handle entry : names) {
        py::object name = py::reinterpret_borrow<py::object>(entry);
        if (!py::isinstance<py::str>(name)) continue;
        const long long owner = temp_owner(prefix, name);
        if (owner < 0 || owner == me || process_alive(owner)) continue;
        try {
            os.attr("remove")(os.attr("path").attr("join")(folder, name));
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_OSError)) throw;
        }
    }
}

// ------------------------------------------------------------- the new file

// A folder that will not take the new file: no permission, or a file name
// that is already as long as the file system allows.
bool refused(py::error_already_set& e) {
    if (e.matches(PyExc_PermissionError)) return true;
    if (!e.matches(PyExc_OSError)) return false;
    return e.value().attr("errno").equal(py::module_::import("errno").attr("ENAMETOOLONG"));
}

int flag(const py::object& os, const char* name) {
    return has(os, name) ? os.attr(name).cast<int>() : 0;
}

// Creates the new, empty file beside `target` (never taking over an existing
// one) with the old file's owner permission bits at most, and sets `temp` to
// its path.  Returns the open descriptor, or None when the folder refuses the
// new file.
py::object create_temp_file(const py::object& os, const py::object& target,
                            const py::object& owner_bits, py::object& temp) {
    static unsigned long counter = 0;  // a plain count of the names made: no interpreter object
    py::object path = os.attr("path");
    py::object folder = path.attr("dirname")(target);
    py::str prefix = temp_prefix(path.attr("basename")(target));
    const int flags = flag(os, "O_WRONLY") | flag(os, "O_CREAT") | flag(os, "O_EXCL") |
                      flag(os, "O_CLOEXEC") | flag(os, "O_NOINHERIT") | flag(os, "O_BINARY");
    for (int attempt = 0;; ++attempt) {
        py::object name = py::str("{}{}-{}{}").format(prefix, os.attr("getpid")(), ++counter, kTempEnd);
        temp = path.attr("join")(folder, name);
        try {
            return os.attr("open")(temp, flags, owner_bits);
        } catch (py::error_already_set& e) {
            if (attempt < 100 && e.matches(PyExc_FileExistsError)) continue;
            if (refused(e)) return py::none();
            throw;
        }
    }
}

bool is_eperm(py::error_already_set& e, const py::object& errno_module) {
    if (!e.matches(PyExc_PermissionError)) return false;
    return e.value().attr("errno").equal(errno_module.attr("EPERM"));
}

// The old file's owner and group on the new one, where the process may: a
// user who may not give the file away keeps at least the group where it is
// one of the user's.
void keep_owner(const py::object& os, const py::object& fd, const py::object& status) {
    if (!has(os, "fchown")) return;
    py::object errno_module = py::module_::import("errno");
    py::object uid = status.attr("st_uid");
    py::object gid = status.attr("st_gid");
    try {
        os.attr("fchown")(fd, uid, gid);
        return;
    } catch (py::error_already_set& e) {
        if (!is_eperm(e, errno_module)) throw;
    }
    try {
        os.attr("fchown")(fd, -1, gid);
    } catch (py::error_already_set& e) {
        if (!is_eperm(e, errno_module)) throw;
    }
}

// The old file's permission bits on the new one; false when the file system
// refuses them.
bool keep_mode(const py::object& os, const py::object& fd, const py::object& temp,
               const py::object& mode) {
    try {
        if (has(os, "fchmod")) {
            os.attr("fchmod")(fd, mode);
        } else {
            os.attr("chmod")(temp, mode);
        }
        return true;
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OSError)) throw;
        return false;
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

void close_descriptor(const py::object& os, py::object& fd) {
    if (fd.is_none()) return;
    py::object open_fd = fd;
    fd = py::none();
    os.attr("close")(open_fd);
}

// The new file beside `target`, written and put in its place; false (and
// nothing left behind) where the folder refuses it or it cannot take the old
// file's permission bits.
bool replace_with_new_file(py::handle open, const py::object& os, const py::object& stat_module,
                           const py::object& target, const py::object& status,
                           py::handle new_lines) {
    py::object mode = stat_module.attr("S_IMODE")(status.attr("st_mode"));
    py::object temp;
    py::object fd = create_temp_file(os, target, mode & py::int_(0700), temp);
    if (fd.is_none()) return false;
    try {
        keep_owner(os, fd, status);
        if (!keep_mode(os, fd, temp, mode)) {
            close_descriptor(os, fd);
            remove_unfinished(os, temp);
            return false;
        }
        close_descriptor(os, fd);
        with_file(open(temp, "w"), [&](py::handle file) { file.attr("writelines")(new_lines); });
        os.attr("replace")(temp, target);
        return true;
    } catch (...) {
        if (!fd.is_none()) {
            try {
                close_descriptor(os, fd);
            } catch (py::error_already_set&) {
                // the error on its way is the one that counts
            }
        }
        remove_unfinished(os, temp);
        throw;
    }
}

}  // namespace

py::list read_lines(py::handle open, py::handle file_path) {
    refuse_descriptor(file_path);
    py::object lines;
    if (!with_file(open(file_path, "r"), [&](py::handle file) { lines = file.attr("readlines")(); })) {
        // The lines were never read: the name `lines` is still unbound.
        PyErr_SetString(PyExc_UnboundLocalError,
                        "cannot access local variable 'lines' where it is not associated with a value");
        throw py::error_already_set();
    }
    return py::list(std::move(lines));
}

void rewrite_lines(py::handle open, py::handle file_path, py::handle new_lines) {
    py::object os = py::module_::import("os");
    py::object stat_module = py::module_::import("stat");
    py::object target = os.attr("path").attr("realpath")(os.attr("fsdecode")(file_path));
    py::object status = status_or_none(os, target);
    if (!replaceable(stat_module, status)) {
        write_in_place(open, file_path, new_lines);
        return;
    }
    // Refused here exactly where `open(file_path, "w")` would be refused, but
    // without emptying the file.
    with_file(open(file_path, "a"), [](py::handle) {});

    py::object folder = os.attr("path").attr("dirname")(target);
    if (!sticky_folder_forbids(os, stat_module, folder, status)) {
        remove_leftovers(os, folder, os.attr("path").attr("basename")(target));
        if (replace_with_new_file(open, os, stat_module, target, status, new_lines)) return;
    }
    write_in_place(open, file_path, new_lines);
}

}  // namespace orv::installer
