/*
 * Reads input files only when they are regular files within a size cap, and guards the report: a
 * stat check before opening and an fstat on the opened descriptor both refuse pipes and devices,
 * and the size is checked again while bytes arrive. ReportLock holds an exclusive flock on the
 * report file for as long as the object lives. AtomicFile writes into a hidden temporary beside
 * the target and only commit() fsyncs, closes and renames it over the target; its destructor
 * deletes any uncommitted temporary. The escape helpers make data-file text safe to show on a
 * terminal.
 */
#include "io/file_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace pna {

namespace fs = std::filesystem;

void require_regular_file(const fs::path& path, const std::string& what, std::uintmax_t max_bytes) {
    struct stat st {};
    // stat follows symbolic links, so a link is judged by the file it leads to.
    if (::stat(path.c_str(), &st) != 0)
        throw FileError(what + " を開けません (" + file_error_cause(errno) + ")");
    if (S_ISDIR(st.st_mode)) throw FileError(what + " はフォルダです");
    if (!S_ISREG(st.st_mode))
        throw FileError(what + " は通常のファイルではありません (パイプや装置は読めません)");
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        throw FileError(what + " が大きすぎます (" + std::to_string(st.st_size) + " バイト、上限 " +
                        std::to_string(max_bytes) + " バイト)");
}

std::string read_regular_file(const fs::path& path, const std::string& what,
                              std::uintmax_t max_bytes) {
    // Checking first means a FIFO or device is refused before open(), which could otherwise block
    // on a pipe with no writer.
    require_regular_file(path, what, max_bytes);
    // O_NONBLOCK: the file could have been swapped for a pipe since the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileError(what + " を開けません (" + file_error_cause(errno) + ")");
    std::string bytes;
    struct stat st {};
    // fstat looks at what was actually opened, so a file swapped for something else after the stat
    // is still refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(what + " は通常のファイルではありません (パイプや装置は読めません)");
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw FileError(what + " を読めません (" + file_error_cause(err) + ")");
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        // The file may have grown since the stat, so the cap is checked again while reading;
        // reading stops at most one 64 KiB buffer past max_bytes.
        if (bytes.size() > max_bytes) {
            ::close(fd);
            throw FileError(what + " が大きすぎます (上限 " + std::to_string(max_bytes) +
                            " バイト)");
        }
    }
    ::close(fd);
    return bytes;
}

bool same_file(const fs::path& a, const fs::path& b) {
    // An empty path never matches anything, not even another empty path.
    if (a.empty() || b.empty()) return false;
    std::error_code ec_a, ec_b, ec;
    const bool a_exists = fs::exists(a, ec_a);
    const bool b_exists = fs::exists(b, ec_b);
    // Two existing names are one file when they reach the same inode (hard
    // links, links to it, other spellings of its path).
    if (a_exists && b_exists) {
        const bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    // A file that is still to be written is the same as another when both
    // names lead to the same place once the folders on the way are resolved.
    const fs::path na = fs::weakly_canonical(fs::absolute(a, ec), ec).lexically_normal();
    // The shared error code stops the check at the first path that cannot be resolved, and the
    // answer is then false.
    if (ec) return false;
    const fs::path nb = fs::weakly_canonical(fs::absolute(b, ec), ec).lexically_normal();
    return !ec && na == nb;
}

ReportLock::ReportLock(const fs::path& path) {
    // O_CREAT without O_TRUNC leaves an existing report untouched, so a run that fails to get the
    // lock never empties another run's report.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        const int err = errno;
        if (err == EISDIR) throw FileError("報告書ファイル " + path.string() + " はフォルダです");
        throw FileError("報告書ファイル " + path.string() + " を作成できません (" +
                        file_error_cause(err) + ")");
    }
    // LOCK_NB makes a second run fail at once with EWOULDBLOCK instead of waiting for the lock.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        if (err == EWOULDBLOCK)
            throw FileError(
                "報告書ファイル " + path.string() +
                " には別の計算が書き込み中です。その計算が終わってから実行してください");
        throw FileError("報告書ファイル " + path.string() + " を確保できません (" +
                        file_error_cause(err) + ")");
    }
}

ReportLock::~ReportLock() {
    release();
}

// The source is left at -1, so only one object ever unlocks and closes the descriptor.
ReportLock::ReportLock(ReportLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

ReportLock& ReportLock::operator=(ReportLock&& other) noexcept {
    // Without this guard, a self-move would release the very descriptor it means to keep.
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ReportLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

// The temporary name beside a target: hidden, unique, and within the name
// limit of the file system however long the target's name is (cut at a
// character boundary).
std::string temporary_template(const fs::path& target) {
    constexpr size_t kNameMax = 255;  // bytes in one name (NAME_MAX)
    // 1 byte for the leading dot plus 11 for ".XXXXXX.tmp" makes 12, leaving 243 bytes for the
    // name; a 250-byte name is cut to 243 and then back past any 10xxxxxx continuation bytes, so
    // no multibyte character is split.
    constexpr size_t kAround = sizeof(".") - 1 + sizeof(".XXXXXX.tmp") - 1;
    std::string name = target.filename().string();
    if (name.size() + kAround > kNameMax) {
        size_t cut = kNameMax - kAround;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    fs::path folder = target.parent_path();
    // A bare file name has an empty parent, so the temporary goes in the current folder, on the
    // same file system as the target, which rename needs.
    if (folder.empty()) folder = ".";
    return (folder / ("." + name + ".XXXXXX.tmp")).string();
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, bool replace) : target_(std::move(target)) {
    std::error_code ec;
    const auto st = fs::status(target_, ec);
    if (fs::is_directory(st))
        throw FileError(target_.string() + " はフォルダです。ファイル名を指定してください");
    if (fs::exists(st) && !replace)
        throw FileError(target_.string() +
                        " はすでにあります (置き換えるには --force を付けてください)");
    std::string tmpl = temporary_template(target_);
    // mkstemps fills in the XXXXXX and keeps the last 4 bytes (".tmp") as a suffix, creating and
    // opening the file exclusively.
    fd_ = ::mkstemps(tmpl.data(), 4);
    if (fd_ < 0)
        throw FileError(target_.string() + " を書けません (" + file_error_cause(errno) + ")");
    temporary_ = tmpl;
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::write(const char* data, size_t size) {
    if (fd_ < 0) throw FileError(target_.string() + " に書き込めません (閉じたファイルです)");
    size_t done = 0;
    // write() may take fewer bytes than asked, so the loop goes on until everything is written.
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError(target_.string() + " に書き込めません (" + file_error_cause(errno) +
                            ")");
        done += static_cast<size_t>(n);
    }
}

// Afterwards fd_ is -1, so commit() skips the fsync and close and goes straight to the permissions
// and the rename.
const fs::path& AtomicFile::hand_over() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return temporary_;
}

void AtomicFile::commit() {
    if (fd_ >= 0) {
        // The data reaches the disk before the target name points at it; errno is saved because
        // close() may overwrite it.
        const bool synced = ::fsync(fd_) == 0;
        const int err = errno;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!synced || !closed)
            throw FileError(target_.string() + " に書き込めません (" +
                            file_error_cause(synced ? errno : err) + ")");
    }
    // The file gets the permissions a newly created file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary_.c_str(), 0666 & ~mask);
    // rename replaces the target in one step, so readers see either the old file or the whole new
    // one.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw FileError(target_.string() + " を書けません (" + file_error_cause(errno) + ")");
    committed_ = true;
}

void write_file_atomically(const fs::path& target, const std::string& bytes, bool replace) {
    AtomicFile file(target, replace);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

bool has_control_chars(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Matches C0 controls except tab and newline, plus DEL, under exactly the same conditions
        // as escape_controls.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return true;
        // C2 followed by 80 to 9F is the UTF-8 form of U+0080 to U+009F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

std::string escape_controls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        char buf[12];
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F: the 8-bit controls (U+009B starts a sequence too).
            std::snprintf(buf, sizeof buf, "\\u%04X", next);
            out += buf;
            // The continuation byte is already shown in the escape, so it is skipped.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace pna
