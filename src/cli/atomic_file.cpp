// output_file, for POSIX (lstat, mkstemp, fsync, rename) and for Windows
// (_O_EXCL creation, MoveFileEx with replacement).
#include "atomic_file.h"

#include "signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vqcli {

namespace {

// The temporaries being written, for the signal handlers: a run has at most
// the output and the plot.  A slot's name is complete before it is marked
// used, and unmarked before it is reused.
constexpr int max_pending = 4;
constexpr std::size_t max_path = 4096;
char pending[max_pending][max_path];
volatile std::sig_atomic_t used[max_pending] = {};

// Symbolic links followed from a target before giving up, as the kernel's
// own limit on a path's links.
constexpr int max_link_hops = 40;

// The longest file name when the file system does not say.
constexpr long default_name_max = 255;

int take_slot(const std::string &name)
{
    if (name.size() >= max_path)
        return -1;
    for (int k = 0; k < max_pending; ++k)
        if (!used[k]) {
            std::memcpy(pending[k], name.c_str(), name.size() + 1);
            used[k] = 1;
            return k;
        }
    return -1;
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

// The temporary's name for target: ".BASE.vqroots-PID-XXXXXX" in the same
// folder, BASE cut so that the name fits in name_max bytes.
std::string temp_name(const std::string &folder, const std::string &base, long pid,
                      long name_max)
{
    const std::string tail = ".vqroots-" + std::to_string(pid) + "-XXXXXX";
    const std::size_t room =
        name_max > long(tail.size() + 2) ? std::size_t(name_max) - tail.size() - 1 : 1;
    return folder + "." + base.substr(0, std::min(base.size(), room)) + tail;
}

#ifndef _WIN32
// The name a chain of symbolic links ends at (the name itself when it is
// none); false with errno set when a link cannot be read or the chain is too
// long.  A dangling link ends at the name it points to, which is then
// created, as a shell redirect creates it.
bool follow_links(std::string &name, struct stat &st, bool &exists)
{
    for (int hops = 0;; ++hops) {
        if (lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        if (hops == max_link_hops) {
            errno = ELOOP;
            return false;
        }
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(name.c_str(), &link[0], link.size());
        if (n < 0)
            return false;
        if (std::size_t(n) >= link.size()) { // grew since lstat: read again
            --hops;
            continue;
        }
        link.resize(std::size_t(n));
        name = !link.empty() && link[0] == '/' ? link : folder_of(name) + link;
    }
}

// Removes the temporaries of this target left by runs that were killed
// (SIGKILL, a crash): files named as temp_name names them, of a process that
// no longer exists, regular and owned by this user.
void remove_stale(const std::string &folder, const std::string &prefix)
{
    DIR *d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return;
    const long self = long(getpid());
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char *p = name.c_str() + prefix.size();
        char *end = nullptr;
        const long pid = std::strtol(p, &end, 10);
        if (end == p || pid <= 0 || pid == self || *end != '-' || std::strlen(end + 1) != 6)
            continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its process lives (or is not ours to ask about)
        struct stat st;
        const std::string full = folder + name;
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(full.c_str());
    }
    closedir(d);
}
#endif

} // namespace

void remove_pending_files()
{
    for (int k = 0; k < max_pending; ++k)
        if (used[k]) {
#ifdef _WIN32
            _unlink(pending[k]);
#else
            unlink(pending[k]);
#endif
        }
}

output_file::~output_file() { discard(); }

void output_file::discard()
{
    if (fd_ >= 0) {
#ifdef _WIN32
        _close(fd_);
#else
        close(fd_);
#endif
        fd_ = -1;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
    if (slot_ >= 0) {
        used[slot_] = 0;
        slot_ = -1;
    }
}

bool output_file::open(const std::string &path, std::string &error)
{
    discard();
    path_ = target_ = path;
    const std::string fail = "cannot write " + path + ": ";
    long name_max = default_name_max;
    long pid;
#ifdef _WIN32
    pid = long(_getpid());
    kind_ = target_kind::new_file;
    struct _stat old;
    if (_stat(path.c_str(), &old) == 0) {
        if (old.st_mode & _S_IFDIR) {
            error = fail + "it is a folder";
            return false;
        }
        kind_ = target_kind::replace;
    }
#else
    pid = long(getpid());
    struct stat old;
    bool exists = false;
    if (!follow_links(target_, old, exists)) {
        error = fail + reason();
        return false;
    }
    if (!exists) {
        kind_ = target_kind::new_file;
    } else if (S_ISDIR(old.st_mode)) {
        error = fail + "it is a folder";
        return false;
    } else if (!S_ISREG(old.st_mode)) {
        // A device, FIFO or socket: written where it is, as `> path` would.
        kind_ = target_kind::in_place;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error = fail + reason();
            return false;
        }
        return true;
    } else if (old.st_nlink > 1) {
        error = fail + "it has " + std::to_string(old.st_nlink) +
                " hard links, which replacing it would split (write to another name, or "
                "remove the other links)";
        return false;
    } else {
        kind_ = target_kind::replace;
    }
#endif
    const std::string folder = folder_of(target_);
    const std::string base = target_.substr(folder.size());
    if (base.empty() || base == "." || base == "..") {
        error = fail + "no file name";
        return false;
    }
#ifndef _WIN32
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (limit > 0)
        name_max = limit;
#endif
    std::string temp = temp_name(folder, base, pid, name_max);
#ifndef _WIN32
    remove_stale(folder, temp.substr(folder.size(), temp.size() - folder.size() - 6 -
                                                        std::to_string(pid).size() - 1));
#endif
    slot_ = take_slot(temp);
    if (slot_ < 0) {
        error = fail + "name too long";
        return false;
    }
    watch_signals();
    char *name = pending[slot_];
#ifdef _WIN32
    for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06u",
                      (unsigned(pid) * 7919u + attempt) % 1000000u);
        std::memcpy(name + temp.size() - 6, suffix, 6);
        fd_ = _open(name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
#else
    // mkstemp fills the X's in place, so the handlers see the final name.
    // The slot is taken before the file exists: a signal between the
    // creation and the marking would otherwise leave the file behind.  A
    // signal while the name is still being filled unlinks a name that is
    // not there yet, or one of this process's own (the pid is in it).
    used[slot_] = 1;
    fd_ = mkstemp(name);
    used[slot_] = fd_ >= 0;
#endif
    if (fd_ < 0) {
        error = "cannot create a file in " + (folder.empty() ? std::string(".") : folder) + ": " +
                reason();
        used[slot_] = 0;
        slot_ = -1;
        return false;
    }
    temp_ = name;
#ifndef _WIN32
    // The permissions: those of the file replaced, else 0666 less the umask;
    // the owner and group of the file replaced where this user may set them
    // (the owner needs privilege; the group, membership).  Owner first: a
    // change of owner may clear the set-user-ID bits.
    mode_t mode;
    if (kind_ == target_kind::replace) {
        mode = old.st_mode & 07777;
        if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
            fchown(fd_, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd_, uid_t(-1), old.st_gid);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0) {
        error = fail + reason();
        discard();
        return false;
    }
#endif
    return true;
}

bool output_file::write(std::string_view data, std::string &error)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // Chunks of at most 1 MiB: every system takes that in one call.
        const std::size_t chunk = std::min<std::size_t>(data.size() - done, std::size_t(1) << 20);
#ifdef _WIN32
        const int n = _write(fd_, data.data() + done, unsigned(chunk));
#else
        const ssize_t n = ::write(fd_, data.data() + done, chunk);
#endif
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + path_ + ": " + (n == 0 ? std::string("no room") : reason());
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool output_file::finish(std::string &error)
{
    bool ok = true;
#ifdef _WIN32
    ok = _commit(fd_) == 0;
    const int err = errno;
    if (_close(fd_) != 0 && ok)
        ok = false;
    else if (!ok)
        errno = err;
#else
    // A device or FIFO is not synced (fsync would fail there): it is only
    // closed, as a shell redirect's descriptor would be.
    ok = kind_ == target_kind::in_place || fsync(fd_) == 0;
    const int err = errno;
    if (close(fd_) != 0 && ok)
        ok = false;
    else if (!ok)
        errno = err;
#endif
    fd_ = -1;
    if (!ok)
        error = "cannot write " + path_ + ": " + reason();
    return ok;
}

bool output_file::commit(std::string &error)
{
    if (temp_.empty())
        return true; // written in place
#ifdef _WIN32
    if (!MoveFileExA(temp_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + path_ + ": Windows error " + std::to_string(GetLastError());
        return false;
    }
#else
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        error = "cannot replace " + path_ + ": " + reason();
        return false;
    }
#endif
    temp_.clear();
    used[slot_] = 0;
    slot_ = -1;
    return true;
}

bool write_file_atomically(const std::string &path, std::string_view data, std::string &error)
{
    output_file f;
    return f.open(path, error) && f.write(data, error) && f.finish(error) && f.commit(error);
}

} // namespace vqcli
