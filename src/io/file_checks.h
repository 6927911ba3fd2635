// Checks and guards around the files a run reads and writes: only regular files
// of a sane size are read, an output never lands on an input, and one run at a
// time writes a report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "io/file_error.h"

namespace pna {

// A file that cannot be read or written, with its cause. Its message names the
// file and why; it never carries a data file line in front.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The largest data file read (long free-text headers are legal; a data file of
// the largest network the tables hold is well under 1 MB).
constexpr std::uintmax_t kMaxDataFileBytes = 64ull * 1024 * 1024;

// Throws FileError unless `path` is an existing regular file of at most
// max_bytes; `what` names the file in the message ("データファイル PNA.DAT").
// Checked before the file is opened, so a named pipe or a device never blocks
// or floods the reader.
void require_regular_file(const std::filesystem::path& path, const std::string& what,
                          std::uintmax_t max_bytes);

// Reads a whole regular file of at most max_bytes, or throws FileError.
std::string read_regular_file(const std::filesystem::path& path, const std::string& what,
                              std::uintmax_t max_bytes);

// True when both paths name the same file: for two existing files by device
// and inode (so hard links and symbolic links count), otherwise by the path
// each name leads to once its existing folders are resolved, so that a file
// still to be written is caught too.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// An exclusive lock on a report file, held from before the file is truncated
// until the report is closed. A second run that wants the same report refuses
// instead of writing into it.
class ReportLock {
  public:
    ReportLock() = default;
    // Creates the file if it does not exist (without truncating it) and locks
    // it; throws FileError when another run holds it or it cannot be opened.
    explicit ReportLock(const std::filesystem::path& path);
    ~ReportLock();
    ReportLock(ReportLock&& other) noexcept;
    ReportLock& operator=(ReportLock&& other) noexcept;
    ReportLock(const ReportLock&) = delete;
    ReportLock& operator=(const ReportLock&) = delete;
    void release();

  private:
    int fd_ = -1;
};

// A file written under a unique temporary name beside its target (hidden,
// within the name limit) and renamed over the target only by commit(): a
// failed or interrupted write never leaves half a file under the chosen name,
// no other file is touched, and the temporary file is removed unless
// committed. Refuses a target that is a folder, and an existing target unless
// `replace`. Errors are FileError naming the target and the cause.
class AtomicFile {
  public:
    AtomicFile(std::filesystem::path target, bool replace);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const char* data, size_t size);
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    // Closes the temporary file and gives its path, for a library that writes
    // the file by name; commit() still renames it.
    const std::filesystem::path& hand_over();
    void commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes bytes to `target` through an AtomicFile.
void write_file_atomically(const std::filesystem::path& target, const std::string& bytes,
                           bool replace);

// Text from a data file as it may be shown on a terminal or the progress list:
// control characters (an escape sequence would drive the terminal) become
// visible escapes such as \x1B; tabs, line ends and everything else are kept.
std::string escape_controls(const std::string& text);
// True when escape_controls would change the text.
bool has_control_chars(const std::string& text);

}  // namespace pna
