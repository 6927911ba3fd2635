// The output channel. Every progress line, report line and dialog of a
// run goes through here. Field formatting lives in io/format.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/console.h"
#include "io/format.h"
#include "io/progress_list.h"

namespace pna {

// How a run ended. The normal end is returned by the driver; the answer
// "いいえ" and the error exit are thrown by the output channel as this type and
// caught once, by the driver, which hands it to the front end.
// A run stopped by a signal (io/interruption.h) is thrown the same way, at the
// first line after the signal.
struct RunEnd {
    enum class Reason { Normal, Declined, Error, Interrupted };
    Reason reason;
    std::string diagnostic;
    int signal = 0;  // the signal that interrupted the run
};

// The exit status of a run interrupted by `signal`, as a shell reports a
// program the signal ended: 128 + its number (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
inline int interrupted_status(int signal) {
    return 128 + signal;
}

// Creates the printer sink when control record 1 asks for the printer.
using PrinterFactory = std::function<std::unique_ptr<ReportSink>()>;

// The notice that ends a run that went through.
inline constexpr const char* kFinishNotice = "水理計算を終了します。";

class OutputChannel {
  public:
    explicit OutputChannel(Console& console) : console_(console) {}

    Console& console() { return console_; }
    const ProgressList& progress() const { return progress_; }

    // ---- progress list
    void put_progress(const std::string& text);
    void put_blank_progress() { put_progress(std::string()); }
    // A warning: a progress line "警告: <text>", handed to the console's warning
    // path as well, and kept for the report's warnings block. The run goes on.
    void warn(const std::string& text);
    // Every warning of the run so far, each once, in the order first given.
    const std::vector<std::string>& warnings() const { return warnings_; }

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
    // The end of a run that was interrupted: the closing line goes to the
    // report after the last complete line, and the report is closed. Never throws.
    void report_interrupted(const std::string& closing_line);
    // The warnings block at the end of the report: every warning the run went
    // on after (a value read as 0, replaced, left out), so that whoever checks
    // the signed report sees them. Nothing when there were none.
    void report_warnings();

    // ---- dialogs
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption);
    void confirm_continue();
    void notify_finish();  // kFinishNotice
    [[noreturn]] void error_exit(const std::string& diagnostic);

    // ---- where the report goes
    // 1: the report file; any other value: the printer (control record 1).
    int16_t output_dest() const { return output_dest_; }
    void set_output_dest(int16_t dest) { output_dest_ = dest; }
    bool report_is_open() const { return report_opened_; }
    // The folder of the report file when no report file is chosen.
    const std::filesystem::path& workdir() const { return workdir_; }
    void set_workdir(std::filesystem::path dir) { workdir_ = std::move(dir); }
    // The report file chosen by the user; empty: kReportFileName in workdir.
    void set_report_path(std::filesystem::path path) { report_path_ = std::move(path); }
    std::filesystem::path report_file() const;
    // Empty: this front end has no printer.
    void set_printer_factory(PrinterFactory factory) { printer_factory_ = std::move(factory); }
    // Where the report went, once opened (file path or printer description).
    std::string report_where() const { return sink_ ? sink_->where() : std::string(); }

  private:
    // Ends the run when a signal came since the last line.
    void stop_if_interrupted();

    Console& console_;
    ProgressList progress_;
    std::vector<std::string> warnings_;
    std::unique_ptr<ReportSink> sink_;
    bool flush_before_question_ = true;
    int16_t output_dest_ = 0;
    bool report_opened_ = false;
    std::filesystem::path workdir_ = ".";
    std::filesystem::path report_path_;
    PrinterFactory printer_factory_;
};

}  // namespace pna
