// The printer sink of the report: Qt PrintSupport, A4 landscape, 12-point
// Japanese fixed-pitch text, pages ejected only when the report asks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/output_channel.h"

class QPainter;
class QPrinter;
class QPrinterInfo;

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
// The footer line of every printed sheet sits in this band at the bottom of
// the printable area, in points: the project and case names at the left and
// "n / N" at the right. The report text never enters it.
inline constexpr double kFooterPoints = 18.0;

// What the front end adds to the printed pages.
struct PrintOptions {
    // The footer's left part when a page ends (the project and case names of
    // the case being printed); empty: the page number only.
    std::function<std::string()> footer;
    // Extra left margin for binding the sheets, in millimetres.
    double binding_mm = 0;
    // The window's print preview: called once at the end of the report with
    // the routine that paints every sheet on a printer; returns where the
    // pages went, or an empty text when the user printed nothing. Without it
    // the pages go straight to the sink's printer or PDF file.
    std::function<std::string(const std::function<bool(QPrinter&)>& paint)> preview;
};

// Name of the PDF written when there is no system printer.
inline const char* kPdfFileName = "出力結果.pdf";

class PrinterSink : public ReportSink {
  public:
    // Prints to the given system printer.
    explicit PrinterSink(const QPrinterInfo& printer);
    // Writes the pages to a PDF file (replaced if it exists).
    explicit PrinterSink(const std::filesystem::path& pdf);
    // Gathers the pages and hands them to options.preview at the end.
    explicit PrinterSink(std::string where);
    ~PrinterSink() override;

    void line(const std::string& utf8) override;
    void new_page() override;
    void close() override;
    std::string where() const override { return where_; }

    // The font family the report is printed in.
    std::string font_family() const;

    void set_options(PrintOptions options) { options_ = std::move(options); }
    // Where the pages went in the end (after close): where() unless the
    // preview printed elsewhere or nothing ("" then).
    const std::string& printed_to() const { return printed_to_; }

    // Paints the gathered pages on a printer whose painting has begun, each
    // sheet with its footer; returns false when a sheet cannot be started.
    bool paint(QPrinter& printer, QPainter& painter) const;

  private:
    struct Page {
        std::vector<std::string> lines;
        std::string footer;
    };
    void begin();
    void end_page();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::vector<std::string> page_;  // lines of the page being filled
    // Pages are painted at the end, when their number is known.
    std::vector<Page> pages_;
    PrintOptions options_;
    std::string printed_to_;
    bool pdf_ = false;
    bool anything_ = false;  // a line has been written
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
// above (or, with options.preview, one that gathers the pages for it) and
// writes a progress line saying where the pages go.
PrinterFactory make_printer_factory(OutputChannel& out, std::filesystem::path pdf_override = {},
                                    PrintOptions options = {});

// The fixed-pitch Japanese face used for the printed report.
std::string report_font_family();

}  // namespace pna::qtprint
