// Test support: a console that answers questions from a script and records
// every progress line and dialog; a temporary working folder; a whole-run helper.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "io/console.h"
#include "model/run.h"

namespace pna::test {

struct Dialog {
    std::string message;
    DialogKind kind;
    std::string caption;
    Answer answer;
};

class ScriptedConsole : public Console {
  public:
    // Answers are taken in order; when the script runs out, every question is
    // answered はい.
    explicit ScriptedConsole(std::deque<Answer> answers = {}) : answers_(std::move(answers)) {}

    void line_added(const ProgressList&, const std::string& text) override {
        lines.push_back(text);
    }
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption) override {
        Answer a = Answer::Yes;
        if (kind == DialogKind::YesNo && !answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        dialogs.push_back({message, kind, caption, a});
        // A question marks its place in the transcript of progress lines.
        lines.push_back(kind == DialogKind::YesNo ? "<?>" : "<" + message + ">");
        return a;
    }
    void diagnostic(const std::string& text) override { diagnostics.push_back(text); }
    void warning(const std::string& text) override { warnings.push_back(text); }

    std::vector<std::string> lines;  // every progress line ever added, with dialog marks
    std::vector<Dialog> dialogs;
    std::vector<std::string> diagnostics;
    std::vector<std::string> warnings;

  private:
    std::deque<Answer> answers_;
};

using pna::QuietConsole;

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
RunResult run_data(const std::string& data_text, std::deque<Answer> answers = {});
RunResult run_file(const std::filesystem::path& data_file, std::deque<Answer> answers = {});
// The same, reading and echoing the whole file without calculating.
RunResult read_data(const std::string& data_text, std::deque<Answer> answers = {});
RunResult read_file(const std::filesystem::path& data_file, std::deque<Answer> answers = {});

// Reads a whole file as bytes.
std::string read_bytes(const std::filesystem::path& p);

// What a shell command writes to standard output; its exit status in `status`
// when asked (-1 when it could not be started).
std::string command_output(const std::string& shell_command, int* status = nullptr);
// Splits a CP932 CR LF report into UTF-8 lines.
std::vector<std::string> report_lines(const std::string& bytes);

}  // namespace pna::test
