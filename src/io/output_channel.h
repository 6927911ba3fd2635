// The output channel. Every progress line, report line and dialog of a
// run goes through here. Field formatting lives in io/format.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "io/console.h"
#include "io/format.h"
#include "io/progress_list.h"

namespace pna {

// How a run ended. The normal end is returned by the driver; the answer
// "いいえ" and the error exit are thrown by the output channel as this type and
// caught once, by the driver, which hands it to the front end.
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
    Console& console_;
    ProgressList progress_;
    std::unique_ptr<ReportSink> sink_;
    bool flush_before_question_ = true;
    int16_t output_dest_ = 0;
    bool report_opened_ = false;
    std::filesystem::path workdir_ = ".";
    std::filesystem::path report_path_;
    PrinterFactory printer_factory_;
};

}  // namespace pna
