/*
 * Finds test inputs and references under the roots PNA_EXAMPLES, PNA_FIXTURES and PNA_GOLDEN, and
 * compares a run's output with a stored reference. compare_golden_lines builds on compare_golden
 * and adds the first line that differs.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "support/files.h"

namespace pna::test {

namespace fs = std::filesystem;

std::string compare_golden(const fs::path& reference, const std::string& actual) {
    const char* accept = std::getenv("PNA_ACCEPT_GOLDEN");
    const bool exists = fs::exists(reference);
    // A match writes nothing, so any older .actual file is left in place.
    if (exists && read_bytes(reference) == actual) return {};
    fs::path target = reference;
    // Accept mode needs the variable to be exactly "1"; any other value writes the .actual file.
    if (!(accept && std::string(accept) == "1")) target += ".actual";
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << actual;
    if (target == reference) return {};
    return (exists ? "differs from " : "has no reference ") + reference.string() +
           "; what this run wrote is in " + target.string() +
           " (read the diff, then accept with PNA_ACCEPT_GOLDEN=1)";
}

std::string compare_golden_lines(const fs::path& reference, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    // When the output was accepted, the message is empty and no difference is reported. Otherwise
    // the reference is unchanged and is read again.
    std::string message = compare_golden(reference, text);
    if (message.empty()) return message;
    const std::string want = read_bytes(reference);
    size_t line = 1, at = 0;
    // Walks the common prefix byte by byte, counting newlines. Example: "a\nb\n" against "a\nc\n"
    // stops at at=2 with line=2.
    while (at < text.size() && at < want.size() && text[at] == want[at]) {
        if (text[at] == '\n') ++line;
        ++at;
    }
    // The at==0 guard keeps at-1 from wrapping. In the example, rfind finds the newline at 1, so
    // start=2 and the quoted lines are "b" and "c".
    const size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    auto line_of = [start](const std::string& s) {
        return start >= s.size() ? std::string("<none>")
                                 : s.substr(start, s.find('\n', start) - start);
    };
    return message + "\nfirst difference at line " + std::to_string(line) +
           ":\n  this run:  " + line_of(text) + "\n  reference: " + line_of(want);
}

fs::path example_data(const std::string& name) {
    return fs::path(PNA_EXAMPLES) / name / "PNA.DAT";
}

fs::path fixture_file(const std::string& name) {
    return fs::path(PNA_FIXTURES) / name;
}

std::vector<std::string> example_names() {
    std::vector<std::string> names;
    std::error_code ec;
    // Through the error_code, a missing examples folder gives an empty list instead of throwing.
    for (const auto& e : fs::directory_iterator(PNA_EXAMPLES, ec))
        if (e.is_directory() && fs::exists(e.path() / "PNA.DAT"))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<PinnedData> pinned_data_files() {
    std::vector<PinnedData> files;
    for (const std::string& name : example_names())
        files.push_back({"example-" + name, example_data(name)});
    std::error_code ec;
    // A missing folder adds nothing. The regressions folder is found relative to the examples
    // root.
    for (const fs::path& folder :
         {fs::path(PNA_FIXTURES), fs::path(PNA_EXAMPLES) / ".." / "fuzz" / "regressions"})
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".dat")
                files.push_back({"file-" + e.path().stem().string(), e.path()});
    // "example-" sorts before "file-", so all examples come first.
    std::sort(files.begin(), files.end(),
              [](const PinnedData& a, const PinnedData& b) { return a.name < b.name; });
    return files;
}

fs::path pinned_reference(const std::string& name) {
    return fs::path(PNA_GOLDEN) / name;
}

// Uses the same "example-" prefix as pinned_data_files, so both name the same reference folder.
fs::path pinned_example(const std::string& example) {
    return pinned_reference("example-" + example);
}

}  // namespace pna::test
