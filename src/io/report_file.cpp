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

ReportFile::ReportFile(const std::filesystem::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw std::runtime_error("報告書ファイル " + path.string() + " を作成できません");
    pending_.reserve(kBlockBytes + 4096);
}

ReportFile::~ReportFile() {
    if (fd_ >= 0) ::close(fd_);
}

void ReportFile::fail() {
    pending_.clear();
    throw std::runtime_error("報告書ファイル " + path_.string() + " に書き込めません");
}

void ReportFile::line(const std::string& utf8) {
    if (fd_ < 0) fail();
    append_cp932(pending_, utf8);
    pending_ += "\r\n";
    if (pending_.size() >= kBlockBytes) flush();
}

void ReportFile::flush() {
    if (fd_ < 0) {
        if (!pending_.empty()) fail();
        return;
    }
    const char* p = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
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
        throw;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail();
}

}  // namespace pna
