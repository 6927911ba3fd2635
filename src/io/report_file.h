// The report file sink: "出力結果.txt" in the working folder, CP932, CR LF.
#pragma once

#include <filesystem>
#include <fstream>

#include "io/console.h"
#include "io/file_checks.h"

namespace pna {

inline const char* kReportFileName = "出力結果.txt";

class ReportFile : public ReportSink {
  public:
    // Creates the file anew (an existing file is replaced), holding it locked
    // until close so that a second run refuses to write into it.
    explicit ReportFile(const std::filesystem::path& path);
    void line(const std::string& utf8) override;
    void new_page() override {}
    void close() override;
    std::string where() const override { return path_.string(); }

  private:
    std::filesystem::path path_;
    ReportLock lock_;
    std::ofstream out_;
};

}  // namespace pna
