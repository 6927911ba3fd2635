// The report file sink: "出力結果.txt" in the working folder, CP932, CR LF.
// Lines are collected in memory and written out in large blocks: whenever the
// block is full, when the output channel flushes (before every question, at the
// end of every case) and at the close. A failed write or close throws.
#pragma once

#include <filesystem>
#include <string>

#include "io/console.h"
#include "io/file_checks.h"

namespace pna {

inline const char* kReportFileName = "出力結果.txt";

class ReportFile : public ReportSink {
  public:
    // Creates the file anew (an existing file is replaced), holding it locked
    // until it is closed so that a second run refuses to write into it; the
    // lock is taken before the file is truncated.
    explicit ReportFile(const std::filesystem::path& path);
    ~ReportFile() override;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    void line(const std::string& utf8) override;
    void indented_line(size_t indent, std::string_view utf8) override;
    void new_page() override {}
    void flush() override;
    void close() override;
    std::string where() const override { return path_.string(); }

  private:
    [[noreturn]] void fail(int err);

    std::filesystem::path path_;
    ReportLock lock_;
    int fd_ = -1;
    std::string pending_;  // converted lines not yet written
};

}  // namespace pna
