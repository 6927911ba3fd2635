/*
 * Writes the run's terminal dialogue: progress lines go to the output stream, flushed one by one
 * only when line_at_once_ is set. Questions print their caption and message; yes/no questions take
 * はい under yes_ or else an answer read from the input. Warnings and diagnostics go to the error
 * stream.
 */
#include "app/cli/cli_console.h"

#include <string>

namespace pna {

void CliConsole::line_added(const ProgressList&, const std::string& text) {
    out_ << text << '\n';
    if (line_at_once_) out_.flush();
}

void CliConsole::warning(const std::string& text) {
    err_ << "警告: " << text << '\n' << std::flush;
}

Answer CliConsole::read_answer(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t b = line.find_first_not_of(' ');
        line = b == std::string::npos ? std::string() : line.substr(b);
        if (line.empty() || line == "y" || line == "Y" || line == "yes" || line == "YES" ||
            line == "はい")
            return Answer::Yes;
        if (line == "n" || line == "N" || line == "no" || line == "NO" || line == "いいえ")
            return Answer::No;
        out << "はい (y) か いいえ (n) で答えてください: " << std::flush;
    }
    return Answer::No;
}

Answer CliConsole::ask(const std::string& message, DialogKind kind, const std::string& caption) {
    out_ << "[" << caption << "] " << message;
    // Dialogs other than yes/no expect no answer, so they are printed and answered Yes at once.
    if (kind != DialogKind::YesNo) {
        out_ << '\n' << std::flush;
        return Answer::Yes;
    }
    out_ << " (はい/いいえ) " << std::flush;
    if (yes_) {
        out_ << "はい\n" << std::flush;
        return Answer::Yes;
    }
    Answer a = read_answer(in_, out_);
    // At end of input nothing was typed, so いいえ is written to finish the question's line.
    if (a == Answer::No && in_.eof())
        out_ << "いいえ\n" << std::flush;
    else if (echo_answers_)
        out_ << (a == Answer::Yes ? "はい\n" : "いいえ\n") << std::flush;
    return a;
}

void CliConsole::diagnostic(const std::string& text) {
    // Flushing out_ first keeps buffered progress lines ahead of the diagnostic.
    out_.flush();
    err_ << "pna: " << text << '\n' << std::flush;
}

}  // namespace pna
