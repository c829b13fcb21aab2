// write_file_atomically: a whole file replaced in one step, never truncated.
#ifndef VQ_CLI_ATOMIC_FILE_H
#define VQ_CLI_ATOMIC_FILE_H

#include <string>

namespace vqcli {

// Writes data to a new temporary file in the folder of path, flushes it to
// the disk and renames it over path, so that path holds either its old
// content or all of data, whatever happens.  An existing file's permissions
// are kept; a new one gets the usual ones (0666 less the umask).
//   [in]  path   the file to write
//   [in]  data   its new content
//   [out] error  on failure, what went wrong ("cannot create ...: reason")
// Returns false on failure, with path untouched and no temporary left.
// While the temporary exists, SIGINT, SIGTERM and SIGHUP remove it before
// the program ends as it would have.
bool write_file_atomically(const std::string &path, const std::string &data, std::string &error);

} // namespace vqcli

#endif
