// Test support: a console that answers questions from a script and records
// every progress line and dialog; a temporary working folder; a whole-run helper.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run.h"
#include "output/console.h"

namespace pna::test {

struct Dialog {
    std::string message;
    int kind;
    std::string caption;
    int answer;
};

class ScriptedConsole : public Console {
  public:
    // Answers are taken in order; when the script runs out, every question is
    // answered 6 (はい).
    explicit ScriptedConsole(std::deque<int> answers = {}) : answers_(std::move(answers)) {}

    void line_added(const ProgressList&, const std::string& text) override {
        lines.push_back(text);
    }
    int16_t ask(const std::string& message, int16_t kind, const std::string& caption) override {
        int a = 6;
        if (kind == 4 && !answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        dialogs.push_back({message, kind, caption, a});
        // A question marks its place in the transcript of progress lines.
        lines.push_back(kind == 4 ? "<?>" : "<" + message + ">");
        return static_cast<int16_t>(a);
    }
    void diagnostic(const std::string& text) override { diagnostics.push_back(text); }

    std::vector<std::string> lines;  // every progress line ever added, with dialog marks
    std::vector<Dialog> dialogs;
    std::vector<std::string> diagnostics;

  private:
    std::deque<int> answers_;
};

// A console that answers every question with はい and keeps nothing (benchmarks).
class QuietConsole : public Console {
  public:
    void line_added(const ProgressList&, const std::string&) override {}
    int16_t ask(const std::string&, int16_t, const std::string&) override { return 6; }
    void diagnostic(const std::string&) override {}
};

// A fresh temporary folder, removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct RunResult {
    RunEnd::Reason reason;
    std::string diagnostic;
    std::vector<std::string> lines;  // progress transcript with dialog marks
    std::vector<Dialog> dialogs;
    bool report_exists = false;
    std::vector<std::string> report;  // report lines, decoded from CP932
    std::string report_bytes;         // the report file as written
};

// Writes the data file text (UTF-8) into a temporary folder, runs the whole
// calculation there with the scripted answers and a fixed clock, and collects
// what came out.
RunResult run_data(const std::string& data_text, std::deque<int> answers = {});
RunResult run_file(const std::filesystem::path& data_file, std::deque<int> answers = {});
// The same, reading and echoing the whole file without calculating.
RunResult read_data(const std::string& data_text, std::deque<int> answers = {});
RunResult read_file(const std::filesystem::path& data_file, std::deque<int> answers = {});

// Reads a whole file as bytes.
std::string read_bytes(const std::filesystem::path& p);
// Splits a CP932 CR LF report into UTF-8 lines.
std::vector<std::string> report_lines(const std::string& bytes);

}  // namespace pna::test
