// write_file_atomically, for POSIX (mkstemp, fsync, rename) and for Windows
// (_O_EXCL creation, MoveFileEx with replacement).
#include "atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vqcli {

namespace {

// The temporary being written, for the signal handler; one at a time.
// Written before the handlers are set and cleared after they are reset.
char pending[4096];
volatile std::sig_atomic_t have_pending = 0;

extern "C" void remove_pending(int sig)
{
    if (have_pending) {
#ifdef _WIN32
        _unlink(pending);
#else
        unlink(pending);
#endif
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

const int watched[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

void watch(bool on)
{
    for (int s : watched)
        std::signal(s, on ? remove_pending : SIG_DFL);
}

std::string folder_of(const std::string &path)
{
    std::size_t slash = path.find_last_of("/");
#ifdef _WIN32
    const std::size_t back = path.find_last_of("\\:");
    if (back != std::string::npos && (slash == std::string::npos || back > slash))
        slash = back;
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string reason() { return std::strerror(errno); }

} // namespace

bool write_file_atomically(const std::string &path, const std::string &data, std::string &error)
{
    const std::string folder = folder_of(path);
    const std::string base = path.substr(folder.size());
    if (base.empty()) {
        error = "cannot write " + path + ": no file name";
        return false;
    }
    std::string temp = folder + "." + base + ".vqroots-XXXXXX";
    if (temp.size() >= sizeof pending) {
        error = "cannot write " + path + ": name too long";
        return false;
    }
    std::memcpy(pending, temp.c_str(), temp.size() + 1);
    watch(true);
#ifdef _WIN32
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06u", (unsigned(_getpid()) * 7919u + attempt) % 1000000u);
        std::memcpy(pending + temp.size() - 6, suffix, 6);
        fd = _open(pending, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            break;
    }
#else
    const int fd = mkstemp(pending);
#endif
    if (fd < 0) {
        error = "cannot create a file in " + (folder.empty() ? std::string(".") : folder) + ": " +
                reason();
        watch(false);
        return false;
    }
    have_pending = 1;
    temp = pending;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < data.size()) {
        const std::size_t chunk = std::min<std::size_t>(data.size() - done, 1 << 20);
#ifdef _WIN32
        const int n = _write(fd, data.data() + done, unsigned(chunk));
#else
        const ssize_t n = write(fd, data.data() + done, chunk);
#endif
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + reason();
            ok = false;
        } else {
            done += std::size_t(n);
        }
    }
#ifndef _WIN32
    if (ok) {
        // The permissions: those of the file replaced, else 0666 less umask.
        struct stat old;
        mode_t mode;
        if (stat(path.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0 || fsync(fd) != 0) {
            error = "cannot write " + path + ": " + reason();
            ok = false;
        }
    }
    if (close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + reason();
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + reason();
        ok = false;
    }
#else
    if (_close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + reason();
        ok = false;
    }
    if (ok && !MoveFileExA(temp.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + path + ": Windows error " + std::to_string(GetLastError());
        ok = false;
    }
#endif
    if (!ok)
        std::remove(temp.c_str());
    have_pending = 0;
    watch(false);
    return ok;
}

} // namespace vqcli
