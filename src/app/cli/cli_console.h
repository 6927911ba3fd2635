// The terminal console: progress lines on stdout as they are added, questions
// answered at the prompt (or all with "はい" under --yes), diagnostics on stderr.
// Progress lines reach a terminal one by one; into a file or a pipe they go in
// blocks, written out before every question and diagnostic and at the end.
#pragma once

#include <iostream>

#include "io/console.h"

namespace pna {

class CliConsole : public Console {
  public:
    CliConsole(bool answer_yes, std::istream& in = std::cin, std::ostream& out = std::cout,
               std::ostream& err = std::cerr, bool line_at_once = true)
        : yes_(answer_yes), in_(in), out_(out), err_(err), line_at_once_(line_at_once) {}

    void line_added(const ProgressList& list, const std::string& text) override;
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption) override;
    void diagnostic(const std::string& text) override;
    void warning(const std::string& text) override;
    // Answers read from a file or a pipe are not echoed by a terminal: the
    // console writes them after the question, so the transcript reads whole.
    void echo_answers(bool on) { echo_answers_ = on; }

    // Reads an answer: y, yes, はい or an empty line give 6; n, no, いいえ give 7;
    // anything else is asked again; the end of input gives 7.
    static Answer read_answer(std::istream& in, std::ostream& out);

  private:
    bool yes_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool line_at_once_;
    bool echo_answers_ = false;
};

}  // namespace pna
