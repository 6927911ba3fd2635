#include "io/report_file.h"

#include <cerrno>
#include <stdexcept>

#include "io/text.h"

namespace pna {

ReportFile::ReportFile(const std::filesystem::path& path) : path_(path), lock_(path) {
    errno = 0;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_)
        throw FileError("報告書ファイル " + path.string() + " を作成できません (" +
                        file_error_cause(errno ? errno : EIO) + ")");
}

void ReportFile::line(const std::string& utf8) {
    out_ << utf8_to_cp932(utf8) << "\r\n";
    errno = 0;
    out_.flush();
    if (!out_)
        throw FileError("報告書ファイル " + path_.string() + " に書き込めません (" +
                        file_error_cause(errno ? errno : EIO) + ")");
}

void ReportFile::close() {
    if (out_.is_open()) out_.close();
    lock_.release();
}

}  // namespace pna
