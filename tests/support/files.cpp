/*
 * Gives each test its own temporary folder and reads files back for comparison. report_lines turns
 * a CP932 report with CR LF ends into UTF-8 lines.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <random>

#include "io/text.h"

namespace pna::test {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        // Random names are tried until create_directory reports it made a new folder, so an
        // existing folder is never reused.
        path_ = std::filesystem::temp_directory_path() / ("pna-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::string> report_lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < bytes.size()) {
        // Only CR LF splits lines, so a lone LF stays inside its line. A final CR LF adds no empty
        // last line, and text after the last CR LF is still kept.
        size_t e = bytes.find("\r\n", p);
        if (e == std::string::npos) e = bytes.size();
        out.push_back(cp932_to_utf8(bytes.substr(p, e - p)));
        p = e + 2;
    }
    return out;
}

}  // namespace pna::test
