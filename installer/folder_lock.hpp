// An advisory lock on a folder of the host's front end, so that two
// processes that edit the same files take turns.
#pragma once

#include <pybind11/pybind11.h>

namespace orv::installer {
namespace py = pybind11;

// Holds an exclusive advisory lock on `folder` while it lives, waiting (with
// the interpreter's lock released) while another process holds it.  On POSIX
// the folder itself is locked (flock), so nothing is left in it; on Windows
// the lock is a byte range of the hidden file
// `.Add_strategy_Orv_Tandrel_Pim.lock` in the folder (LockFileEx), which
// stays there.  Where the folder cannot be opened or locked (a missing
// folder, a file system without locks) nothing is held and the edits go on
// unguarded, as they would without the lock.  A signal handler that raises
// while the lock is awaited ends the wait with its exception.
class FolderLock {
public:
    explicit FolderLock(py::handle folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace orv::installer
