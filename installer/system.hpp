// The operating system's own interface for the installer's files and
// processes: the Windows API (without its min and max macros), or the POSIX
// headers for descriptors, locks, signals and errno.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>
#endif
