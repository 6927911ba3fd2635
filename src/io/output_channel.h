// The output channel. Every progress line, report line and dialog of a
// run goes through here. Field formatting lives in io/format.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "io/console.h"
#include "io/format.h"
#include "io/progress_list.h"

namespace pna {

// How a run ended. Thrown by the output channel when the run must end (the
// answer "いいえ", the error exit) and at the normal end of the run; caught once
// by the front end, which then ends the program.
struct RunEnd {
    enum class Reason { Normal, Declined, Error };
    Reason reason;
    std::string diagnostic;
};

// Creates the printer sink when control record 1 asks for the printer.
using PrinterFactory = std::function<std::unique_ptr<ReportSink>()>;

class OutputChannel {
  public:
    explicit OutputChannel(Console& console) : console_(console) {}

    Console& console() { return console_; }
    const ProgressList& progress() const { return progress_; }

    // ---- progress list
    void put_progress(const std::string& text);
    void put_blank_progress() { put_progress(std::string()); }
    void clear_line_buf() { line_buf.clear(); }
    // A warning: a progress line "警告: <text>", handed to the console's warning
    // path as well. The run goes on.
    void warn(const std::string& text);

    // ---- report
    void report_open();
    // Writes out the report lines held back so far (before every question, at
    // the end of every case); a failed write throws.
    void report_flush();
    // The end of the report at the end of the run: a failed write or close
    // throws, so the run ends through the error exit.
    void report_finish();
    void report_close();  // on the way out of a run that is already ending; never throws
    void report_blank() { report_line(std::string()); }
    void report_line(const std::string& text);
    void report_tab_line(int16_t column, const std::string& text);
    void report_line_tab(const std::string& text, int16_t column, const std::string& text2);
    void report_new_page();

    // ---- dialogs
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption);
    void confirm_continue();
    void notify_finish();
    [[noreturn]] void error_exit(const std::string& diagnostic);

    std::string line_buf;     // shared line buffer
    int16_t output_dest = 0;  // 1 = report file, other = printer
    int report_opened = 0;    // 1 once report_open has run
    std::string dlg_message;
    DialogKind dlg_kind = DialogKind::Ok;
    std::string dlg_caption;
    Answer dlg_answer = Answer::No;
    Answer last_answer = Answer::No;

    std::filesystem::path workdir = ".";  // where the report file is created
    // The report file chosen by the user; empty: kReportFileName in workdir.
    std::filesystem::path report_path;
    std::filesystem::path report_file() const;
    PrinterFactory printer_factory;  // empty: no printer on this front end
    // Where the report went, once opened (file path or printer description).
    std::string report_where() const { return sink_ ? sink_->where() : std::string(); }

  private:
    Console& console_;
    ProgressList progress_;
    std::unique_ptr<ReportSink> sink_;
    bool flush_before_question_ = true;
};

}  // namespace pna
