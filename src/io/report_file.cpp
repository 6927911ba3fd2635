/*
 * Writes report lines to a file as CP932 with CR LF ends, collecting them in pending_ and writing
 * them out once 64 KiB wait, on flush and on close. The lock member is built before the file is
 * opened and truncated. After close, fd_ is -1, so a later line throws through fail with EBADF.
 * Every failed write or close goes through fail.
 */
#include "io/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "io/text.h"

namespace pna {

namespace {
// Lines are written out once this many bytes are waiting.
constexpr size_t kBlockBytes = 64 * 1024;
}  // namespace

ReportFile::ReportFile(const std::filesystem::path& path) : path_(path), lock_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw FileError("報告書ファイル " + path.string() + " を作成できません (" +
                        file_error_cause(errno) + ")");
    // The extra 4096 bytes let the one line that carries the block past kBlockBytes usually fit
    // without a reallocation.
    pending_.reserve(kBlockBytes + 4096);
}

ReportFile::~ReportFile() {
    if (fd_ >= 0) ::close(fd_);
}

void ReportFile::fail(int err) {
    // Dropping the unwritten bytes keeps a later flush from writing a block that already failed.
    pending_.clear();
    throw FileError("報告書ファイル " + path_.string() + " に書き込めません (" +
                    file_error_cause(err) + ")");
}

void ReportFile::line(const std::string& utf8) {
    if (fd_ < 0) fail(EBADF);
    append_cp932(pending_, utf8);
    pending_ += "\r\n";
    // For example, 65,530 bytes waiting plus a 10-byte line make 65,540, which is at least 65,536,
    // so the block is written now.
    if (pending_.size() >= kBlockBytes) flush();
}

void ReportFile::indented_line(size_t indent, std::string_view utf8) {
    if (fd_ < 0) fail(EBADF);
    pending_.append(indent, ' ');
    append_cp932(pending_, utf8);
    pending_ += "\r\n";
    if (pending_.size() >= kBlockBytes) flush();
}

void ReportFile::flush() {
    if (fd_ < 0) {
        if (!pending_.empty()) fail(EBADF);
        return;
    }
    const char* p = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            // A write interrupted by a signal is retried with the same pointer and count.
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    pending_.clear();
}

void ReportFile::close() {
    if (fd_ < 0) return;
    try {
        flush();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        lock_.release();
        throw;
    }
    // fd_ is cleared before the close so that the destructor never closes the same descriptor
    // again.
    const int fd = fd_;
    fd_ = -1;
    const int closed = ::close(fd);
    // errno is saved before releasing the lock, whose own calls could change it.
    const int err = errno;
    lock_.release();
    if (closed != 0 && err != EINTR) fail(err);
}

}  // namespace pna
