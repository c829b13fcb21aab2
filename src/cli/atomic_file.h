// output_file: an output of a run (-o, --plot), written as the run goes and
// put in place only when the whole run has succeeded.
#ifndef VQ_CLI_ATOMIC_FILE_H
#define VQ_CLI_ATOMIC_FILE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vqcli {

// How a target is written, from what the name is when the file is opened.
enum class target_kind {
    new_file, // nothing by that name: created through a temporary
    replace,  // a regular file (or a symbolic link to one, followed): a
              // temporary renamed over it, with its mode and, where allowed,
              // its owner and group
    in_place, // a device, a FIFO or a socket (or a link to one): opened and
              // written as a shell redirect would, never replaced
};

// One output file.  open() decides how the target is written and, for a
// regular file or a new name, creates the temporary beside it (its name
// ".NAME.vqroots-PID-XXXXXX", cut to fit the file system's limit); write()
// appends; finish() flushes the data to the disk; commit() renames the
// temporary over the target.  A file not committed (a failed run, an
// exception, SIGINT, SIGTERM or SIGHUP, out of memory) leaves the target as
// it was and no temporary: the destructor and the signal handlers remove it.
// A target with more than one hard link is refused (replacing it would split
// the links), as is a folder.  Every failure sets error to one line naming
// the file and the system's reason.
class output_file {
public:
    output_file() = default;
    output_file(const output_file &) = delete;
    output_file &operator=(const output_file &) = delete;
    ~output_file();

    bool open(const std::string &path, std::string &error);
    bool write(std::string_view data, std::string &error);
    bool finish(std::string &error);
    bool commit(std::string &error);
    // Removes the temporary, if any; the target keeps its old content.
    void discard();

    target_kind kind() const { return kind_; }

private:
    std::string path_;   // as given, for messages
    std::string target_; // the name written: path_ with its links followed
    std::string temp_;   // the temporary, while it exists
    int fd_ = -1;
    int slot_ = -1;      // its place among the names the handlers remove
    target_kind kind_ = target_kind::new_file;
};

// The whole of data into path as output_file writes it (open, write, finish,
// commit), for an output made in one piece.  Returns false with error set
// and path as it was on failure.
bool write_file_atomically(const std::string &path, std::string_view data, std::string &error);

// Removes every temporary still pending; safe in a signal handler and in an
// allocator that is about to end the program.
void remove_pending_files();

} // namespace vqcli

#endif
