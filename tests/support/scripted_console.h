// Test support: a console that answers questions from a script and records
// every progress line and dialog.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "io/console.h"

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

}  // namespace pna::test
