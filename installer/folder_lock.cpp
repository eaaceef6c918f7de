#include "installer/folder_lock.hpp"
#include "installer/system.hpp"

namespace orv::installer {

#ifdef _WIN32

namespace {
const wchar_t* const kLockFileName = L".Add_strategy_Orv_Tandrel_Pim.lock";

// The lock file's path as a wide string (PyMem_Free it), or null.
wchar_t* lock_file_path(py::handle folder) {
    try {
        py::object os = py::module_::import("os");
        py::object name = py::reinterpret_steal<py::object>(PyUnicode_FromWideChar(kLockFileName, -1));
        py::object joined = os.attr("path").attr("join")(os.attr("fsdecode")(folder), name);
        return PyUnicode_AsWideCharString(joined.ptr(), nullptr);
    } catch (py::error_already_set&) {
        return nullptr;
    }
}
}  // namespace

FolderLock::FolderLock(py::handle folder) {
    wchar_t* path = lock_file_path(folder);
    if (!path) {
        PyErr_Clear();
        return;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    PyMem_Free(path);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole{};
    BOOL locked;
    Py_BEGIN_ALLOW_THREADS
    locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole);
    Py_END_ALLOW_THREADS
    if (!locked) {
        CloseHandle(file);
        return;
    }
    handle_ = file;
}

FolderLock::~FolderLock() {
    if (!handle_) return;
    OVERLAPPED whole{};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &whole);
    CloseHandle(static_cast<HANDLE>(handle_));
}

#else

FolderLock::FolderLock(py::handle folder) {
    PyObject* encoded = nullptr;
    if (!PyUnicode_FSConverter(folder.ptr(), &encoded)) {
        PyErr_Clear();  // a folder the edits cannot name either: they report it
        return;
    }
    py::object path = py::reinterpret_steal<py::object>(encoded);
    const char* name = PyBytes_AS_STRING(encoded);
    int fd;
    do {
        fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    for (;;) {
        int result;
        int error;
        Py_BEGIN_ALLOW_THREADS
        result = ::flock(fd, LOCK_EX);
        error = errno;
        Py_END_ALLOW_THREADS
        if (result == 0) break;
        if (error != EINTR) {
            ::close(fd);
            return;
        }
        if (PyErr_CheckSignals() < 0) {
            ::close(fd);
            throw py::error_already_set();
        }
    }
    fd_ = fd;
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the last descriptor releases the lock
}

#endif

}  // namespace orv::installer
