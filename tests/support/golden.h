// Test support: the reviewed references that runs are compared with, and where
// the bundled examples, the data file fixtures and their pinned runs live.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pna::test {

// Compares `actual` with the reference file. On a difference (or a missing
// reference) it writes `<reference>.actual` beside it and returns a message for
// the failure; with PNA_ACCEPT_GOLDEN=1 in the environment it writes the
// reference itself instead. Returns an empty text when they are equal.
std::string compare_golden(const std::filesystem::path& reference, const std::string& actual);

// The same for lines kept one a line with "\n" ends; the message also quotes
// the first line that differs.
std::string compare_golden_lines(const std::filesystem::path& reference,
                                 const std::vector<std::string>& lines);

// The data file of a bundled example (examples/<name>/PNA.DAT).
std::filesystem::path example_data(const std::string& name);
// A file of tests/fixtures/.
std::filesystem::path fixture_file(const std::string& name);

// The names of the example folders that hold a data file, in name order.
std::vector<std::string> example_names();

struct PinnedData {
    std::string name;            // its folder under tests/golden/
    std::filesystem::path data;  // the data file
};
// Every data file whose run is pinned: each bundled example ("example-<folder>"),
// each data file fixture and fuzz regression ("file-<stem>"), in name order.
std::vector<PinnedData> pinned_data_files();

// The folder of a pinned run's references (report.txt, terminal.txt).
std::filesystem::path pinned_reference(const std::string& name);
// The references of a bundled example's run.
std::filesystem::path pinned_example(const std::string& example);

}  // namespace pna::test
