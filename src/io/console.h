// The two interfaces through which the engine reaches a front end: the console
// (progress lines as they are added, the modal question dialog, diagnostics)
// and the report sink (text file or printer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pna {

class ProgressList;

// The dialog of a question or notice: はい / いいえ, a single ＯＫ, or OK / ｷｬﾝｾﾙ.
enum class DialogKind : int16_t { Ok = 0, OkCancel = 1, YesNo = 4 };
// The button that answered: the first (はい, ＯＫ or OK) or the second.
enum class Answer : int16_t { Yes = 6, No = 7 };

class Console {
  public:
    virtual ~Console() = default;
    // A line has been added to the progress list (the model already holds it).
    virtual void line_added(const ProgressList& list, const std::string& text) = 0;
    // Shows the dialog modally and returns the button that answered.
    virtual Answer ask(const std::string& message, DialogKind kind, const std::string& caption) = 0;
    // What went wrong, shown beside the fixed error message of the error exit.
    virtual void diagnostic(const std::string& text) = 0;
    // Something in the input that the run reads on past; the progress list
    // already holds the line. A terminal also shows it on its error stream.
    virtual void warning(const std::string& /*text*/) {}
    // Lets pending window events be processed once.
    virtual void process_events() {}
};

// A console that answers every question with はい and shows nothing: for runs
// made behind the user's back (a data file read for its fields, a calculation
// for the diameters it chooses) and for benchmarks.
class QuietConsole : public Console {
  public:
    void line_added(const ProgressList&, const std::string&) override {}
    Answer ask(const std::string&, DialogKind, const std::string&) override { return Answer::Yes; }
    void diagnostic(const std::string&) override {}
};

class ReportSink {
  public:
    virtual ~ReportSink() = default;
    virtual void line(const std::string& utf8) = 0;  // one report line
    // One report line after `indent` blanks; a sink that keeps its lines in a
    // buffer writes them there without a line of its own.
    virtual void indented_line(size_t indent, std::string_view utf8) {
        line(std::string(indent, ' ').append(utf8));
    }
    virtual void new_page() = 0;  // page eject (printer only)
    // Hands on the lines written so far (a sink may hold lines back until then).
    virtual void flush() {}
    virtual void close() = 0;  // end of the report
    // Where the report goes, for the progress list and messages.
    virtual std::string where() const = 0;
};

}  // namespace pna
