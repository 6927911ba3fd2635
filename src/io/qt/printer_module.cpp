/*
 * Exports the C entry found after the printer module is loaded: it makes a Qt application when
 * none exists, opens the printer sink through make_printer_factory, and wraps both in one
 * ReportSink that forwards each call.
 */
#include "io/qt/printer_module.h"

#include <QGuiApplication>
#include <memory>
#include <utility>

#include "io/qt/gui_application.h"
#include "io/qt/printer_sink.h"

namespace {

using namespace pna;

// The printer sink together with the application that painting needs; the
// sink goes first.
class PrintedReport : public ReportSink {
  public:
    PrintedReport(std::unique_ptr<QGuiApplication> app, std::unique_ptr<ReportSink> sink)
        : app_(std::move(app)), sink_(std::move(sink)) {}
    // The sink is released first so its printing ends while the application still exists.
    ~PrintedReport() override { sink_.reset(); }

    void line(const std::string& utf8) override { sink_->line(utf8); }
    void new_page() override { sink_->new_page(); }
    void flush() override { sink_->flush(); }
    void close() override { sink_->close(); }
    std::string where() const override { return sink_->where(); }

  private:
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<ReportSink> sink_;
};

}  // namespace

extern "C" pna::ReportSink* pna_open_printed_report(pna::OutputChannel* out,
                                                    const char* pdf_override,
                                                    const pna::qtprint::PrintOptions* options) {
    std::unique_ptr<QGuiApplication> app = qtgui::ensure_gui_application();
    // A null pdf_override or options becomes empty; the trailing () runs the factory at once,
    // which also writes the progress line.
    std::unique_ptr<ReportSink> sink = qtprint::make_printer_factory(
        *out, pdf_override ? pdf_override : "", options ? *options : qtprint::PrintOptions{})();
    return new PrintedReport(std::move(app), std::move(sink));
}
