#include "io/output_channel.h"

#include <algorithm>
#include <stdexcept>

#include "io/file_checks.h"
#include "io/interruption.h"
#include "io/report_file.h"
#include "io/text.h"

namespace pna {

void OutputChannel::warn(const std::string& text) {
    if (std::find(warnings_.begin(), warnings_.end(), text) == warnings_.end())
        warnings_.push_back(text);
    put_progress("警告: " + text);
    console_.warning(text);
}

void OutputChannel::report_warnings() {
    if (warnings_.empty() || !report_opened_ || !sink_) return;
    sink_->line(std::string());
    sink_->line(std::string());
    sink_->line(
        "    ＊＊＊ 警告 ＊＊＊  この計算は次の警告のまま続けました (値を 0 "
        "と読んだ、置き換えた、除いたなど)");
    sink_->line(std::string());
    for (const std::string& w : warnings_) sink_->line("    " + escape_controls(w));
}

void OutputChannel::put_progress(const std::string& text) {
    // Names from the data file may hold control characters: the list and the
    // terminal show them escaped.
    if (has_control_chars(text)) {
        const std::string shown = escape_controls(text);
        progress_.add(shown);
        console_.line_added(progress_, shown);
        return;
    }
    progress_.add(text);
    console_.line_added(progress_, text);
    stop_if_interrupted();
}

void OutputChannel::stop_if_interrupted() {
    if (const int signal = interruption_signal())
        throw RunEnd{RunEnd::Reason::Interrupted,
                     "計算は中断されました (" + signal_name(signal) + ")", signal};
}

void OutputChannel::report_interrupted(const std::string& closing_line) {
    if (!report_opened_ || !sink_) return;
    try {
        report_warnings();
        sink_->line(std::string());
        sink_->line(closing_line);
    } catch (...) {
        // A report that cannot take the line still gets closed below.
    }
    report_close();
}

std::filesystem::path OutputChannel::report_file() const {
    return report_path_.empty() ? workdir_ / kReportFileName : report_path_;
}

void OutputChannel::report_open() {
    report_opened_ = true;
    if (output_dest_ == 1) {
        sink_ = std::make_unique<ReportFile>(report_file());
        return;
    }
    if (!printer_factory_)
        throw std::runtime_error("プリンタへの出力はこの画面からは使用できません");
    sink_ = printer_factory_();
}

void OutputChannel::report_flush() {
    if (sink_ && report_opened_) sink_->flush();
}

void OutputChannel::report_finish() {
    if (!report_opened_) return;
    report_opened_ = false;
    if (sink_) sink_->close();
}

void OutputChannel::report_close() {
    if (!report_opened_) return;
    report_opened_ = false;
    if (!sink_) return;
    try {
        sink_->close();
    } catch (...) {
        // Closing happens on the way out of the run; a failure here has
        // nothing left to stop.
    }
}

void OutputChannel::report_line(const std::string& text) {
    if (!sink_ || !report_opened_) throw std::runtime_error("報告書が開かれていません");
    sink_->line(text);
    stop_if_interrupted();
}

void OutputChannel::report_tab_line(int16_t column, const std::string& text) {
    if (!sink_ || !report_opened_) throw std::runtime_error("報告書が開かれていません");
    sink_->indented_line(column > 1 ? static_cast<size_t>(column - 1) : 0, text);
}

void OutputChannel::report_line_tab(const std::string& text, int16_t column,
                                    const std::string& text2) {
    long long pos = static_cast<long long>(display_width(text)) + 1;  // next print column
    if (pos <= column) {
        report_line(text + blanks(column - pos) + text2);
    } else {
        report_line(text);
        report_line(blanks(column - 1) + text2);
    }
}

void OutputChannel::report_new_page() {
    if (!sink_ || !report_opened_) throw std::runtime_error("報告書が開かれていません");
    sink_->new_page();
}

Answer OutputChannel::ask(const std::string& message, DialogKind kind, const std::string& caption) {
    // The report file holds the whole report while a question waits.
    if (flush_before_question_) report_flush();
    // Anything but はい counts as いいえ; a question that a signal broke off
    // ends the run as interrupted.
    const Answer answer = console_.ask(message, kind, caption);
    stop_if_interrupted();
    return answer == Answer::Yes ? Answer::Yes : Answer::No;
}

void OutputChannel::confirm_continue() {
    if (ask("処理を続行しますか。", DialogKind::YesNo, "水理計算") == Answer::No) {
        report_close();
        throw RunEnd{RunEnd::Reason::Declined, {}};
    }
}

void OutputChannel::notify_finish() {
    ask(kFinishNotice, DialogKind::Ok, "水理計算");
}

void OutputChannel::error_exit(const std::string& diagnostic) {
    if (!diagnostic.empty()) console_.diagnostic(escape_controls(diagnostic));
    // What can still be written goes out before the message; a report that
    // cannot be written has already been the reason for an error exit.
    try {
        report_flush();
    } catch (...) {
    }
    flush_before_question_ = false;
    ask("エラーが起こったため水理計算を終了します。", DialogKind::Ok, "水理計算");
    flush_before_question_ = true;
    report_close();
    throw RunEnd{RunEnd::Reason::Error, diagnostic};
}

}  // namespace pna
