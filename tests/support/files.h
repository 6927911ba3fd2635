// Test support: a temporary working folder, and whole files read as bytes or
// as the lines of a report.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pna::test {

// A fresh temporary folder, removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes (empty when it cannot be read).
std::string read_bytes(const std::filesystem::path& p);

// Splits a CP932 CR LF report into UTF-8 lines.
std::vector<std::string> report_lines(const std::string& bytes);

}  // namespace pna::test
