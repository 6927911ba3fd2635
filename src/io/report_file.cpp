#include "io/report_file.h"

#include <stdexcept>

#include "io/text.h"

namespace pna {

ReportFile::ReportFile(const std::filesystem::path& path) : path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("報告書ファイル " + path.string() + " を作成できません");
}

void ReportFile::line(const std::string& utf8) {
    out_ << utf8_to_cp932(utf8) << "\r\n";
    out_.flush();
    if (!out_) throw std::runtime_error("報告書ファイル " + path_.string() + " に書き込めません");
}

void ReportFile::close() {
    if (out_.is_open()) out_.close();
}

}  // namespace pna
