// The printer sink of the report: Qt PrintSupport, A4 landscape, 12-point
// Japanese fixed-pitch text, pages ejected only when the report asks.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/output_channel.h"

class QPainter;
class QPrinter;
class QPrinterInfo;
class QGuiApplication;

namespace pna::qtprint {

// Page geometry, in points. A report line is laid out in display columns of
// half a 12-point full-width character; the widest lines have 132 columns.
inline constexpr double kFontPoints = 12.0;
inline constexpr double kColumnPoints = 6.0;
inline constexpr int kWidestColumns = 132;
inline constexpr double kLinePitch = 12.0;
inline constexpr double kMarginPoints = 18.0;
// A page with more lines than fit is shrunk as a whole down to this scale;
// beyond it the page goes on over further sheets at this scale.
inline constexpr double kMinScale = 0.7;

// Name of the PDF written when there is no system printer.
inline const char* kPdfFileName = "出力結果.pdf";

class PrinterSink : public ReportSink {
  public:
    // Prints to the given system printer.
    explicit PrinterSink(const QPrinterInfo& printer);
    // Writes the pages to a PDF file (replaced if it exists).
    explicit PrinterSink(const std::filesystem::path& pdf);
    ~PrinterSink() override;

    void line(const std::string& utf8) override;
    void new_page() override;
    void close() override;
    std::string where() const override { return where_; }

    // The font family the report is printed in.
    std::string font_family() const;

  private:
    void begin();
    void print_page();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::vector<std::string> page_;  // lines of the page being filled
    bool pdf_ = false;
    bool anything_ = false;  // a line has been written
    int sheets_ = 0;         // sheets started so far
    bool closed_ = false;
    std::string where_;
    std::filesystem::path pdf_final_;    // the PDF's chosen name
    std::filesystem::path pdf_partial_;  // where it is written until complete
};

// Opens the printer sink of a run: the PDF file pdf_override when it is not
// empty, else the default system printer, else kPdfFileName in workdir.
std::unique_ptr<ReportSink> open_printer_sink(const std::filesystem::path& workdir,
                                              const std::filesystem::path& pdf_override);

// The factory a front end gives to the output channel: opens the sink as
// above and writes a progress line saying where the pages go.
PrinterFactory make_printer_factory(OutputChannel& out, std::filesystem::path pdf_override = {});

// The fixed-pitch Japanese face used for the printed report.
std::string report_font_family();

// Makes sure a Qt GUI application exists, which painting text needs. The
// command-line program calls it when the printer is first used; it creates
// one on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and
// the returned object (empty when an application already existed) must live
// until printing is over.
std::unique_ptr<QGuiApplication> ensure_gui_application();

}  // namespace pna::qtprint
