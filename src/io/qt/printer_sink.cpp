#include "io/qt/printer_sink.h"

#include <unistd.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "io/text.h"

namespace pna::qtprint {

namespace {

QString q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont report_font() {
    QFont f(q(report_font_family()));
    // Painting is done in points (see print_page), so a pixel here is a point.
    f.setPixelSize(static_cast<int>(kFontPoints));
    f.setKerning(false);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

void set_page_layout(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QMarginsF wanted(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints);
    if (!printer.setPageMargins(wanted, QPageLayout::Point)) {
        // The printer cannot print that close to the edge: use the smallest
        // margins it allows; print_page shrinks the page if 132 columns no
        // longer fit.
        printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
    }
}

}  // namespace

std::string report_font_family() {
    // The designed face first, then fixed-pitch Japanese faces whose
    // half-width glyphs are exactly half a full-width one.
    static const char* const kFaces[] = {"ＭＳ 明朝", "MS Mincho", "IPAMincho",
                                         "IPA明朝",   "IPAGothic", "Noto Sans Mono CJK JP"};
    for (const char* face : kFaces)
        if (QFontDatabase::hasFamily(QString::fromUtf8(face))) return face;
    return "Monospace";
}

PrinterSink::PrinterSink(const QPrinterInfo& info)
    : printer_(std::make_unique<QPrinter>(info, QPrinter::HighResolution)) {
    where_ = "プリンタ " + info.printerName().toStdString();
    printer_->setDocName(QString::fromUtf8("出力結果"));
    begin();
}

PrinterSink::PrinterSink(const std::filesystem::path& pdf)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), pdf_(true) {
    where_ = pdf.string();
    // The PDF is written under a temporary name beside it and put in place
    // only when it is complete: a run that fails or is killed never leaves a
    // half-written PDF under the chosen name.
    pdf_final_ = pdf;
    const std::filesystem::path folder = pdf.has_parent_path() ? pdf.parent_path() : ".";
    pdf_partial_ =
        folder / ("." + pdf.filename().string() + ".partial-" + std::to_string(::getpid()));
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(q(pdf_partial_.string()));
    printer_->setDocName(QString::fromUtf8("出力結果"));
    printer_->setCreator(QString::fromUtf8("管路網水理計算プログラム"));
    begin();
}

PrinterSink::~PrinterSink() {
    try {
        close();
    } catch (...) {
        // Destroyed on the way out of a run; nothing left to report to.
    }
    if (!pdf_partial_.empty()) {
        std::error_code ec;
        std::filesystem::remove(pdf_partial_, ec);
    }
}

void PrinterSink::begin() {
    set_page_layout(*printer_);
    painter_ = std::make_unique<QPainter>();
    // Started at once, so that a printer or file that cannot be used ends the
    // run when the report is opened rather than going unnoticed at its end.
    if (!painter_->begin(printer_.get()))
        throw std::runtime_error("印刷を開始できません: " + where_);
}

std::string PrinterSink::font_family() const {
    return report_font_family();
}

void PrinterSink::line(const std::string& utf8) {
    if (closed_) throw std::runtime_error("報告書の印刷は終わっています");
    page_.push_back(utf8);
    anything_ = true;
}

// A sheet is started only by a line: an eject with no line since the last
// one (a table that ended exactly on a full page, the eject that ends the
// report) leaves no empty sheet.
void PrinterSink::new_page() {
    if (closed_) throw std::runtime_error("報告書の印刷は終わっています");
    if (!page_.empty()) print_page();
}

void PrinterSink::close() {
    if (closed_) return;
    closed_ = true;
    if (!anything_ && !pdf_) {
        // Nothing was printed: no sheet goes to the printer.
        printer_->abort();
        if (painter_->isActive()) painter_->end();
        return;
    }
    // The lines after the last eject; a document without any line still has
    // its one (empty) sheet.
    if (!page_.empty() || sheets_ == 0) print_page();
    painter_->end();
    if (printer_->printerState() == QPrinter::Error)
        throw std::runtime_error("印刷を終了できません: " + where_);
    if (!pdf_partial_.empty()) {
        std::error_code ec;
        std::filesystem::rename(pdf_partial_, pdf_final_, ec);
        if (ec)
            throw std::runtime_error("印刷した PDF を " + where_ +
                                     " に置けません: " + ec.message());
        pdf_partial_.clear();
    }
}

// Puts the lines gathered since the last eject on a sheet, from the top left:
// each character at its display column, so columns stay aligned whatever the
// glyph widths of the face. A page too wide or too long for the printable area
// is shrunk as a whole.
void PrinterSink::print_page() {
    std::vector<std::string> lines;
    lines.swap(page_);

    QRectF area = printer_->pageLayout().paintRect(QPageLayout::Point);
    double scale = std::min(1.0, area.width() / (kWidestColumns * kColumnPoints));
    double needed = static_cast<double>(lines.size()) * kLinePitch;
    if (needed * scale > area.height()) {
        double fit = area.height() / needed;
        scale = std::max(fit, std::min(scale, kMinScale));
    }
    size_t per_sheet = std::max<size_t>(
        1, static_cast<size_t>(std::floor(area.height() / (kLinePitch * scale) + 1e-9)));

    QFont font = report_font();
    QFontMetricsF metrics(font);
    double ascent = metrics.ascent();
    double device_per_point = printer_->resolution() / 72.0;

    size_t first = 0;
    do {
        if (sheets_ > 0 && !printer_->newPage())
            throw std::runtime_error("改ページできません: " + where_);
        ++sheets_;
        painter_->resetTransform();
        painter_->scale(device_per_point * scale, device_per_point * scale);
        painter_->setFont(font);
        painter_->setPen(Qt::black);
        size_t last = std::min(lines.size(), first + per_sheet);
        for (size_t i = first; i < last; ++i) {
            const std::string& text = lines[i];
            double y = static_cast<double>(i - first) * kLinePitch + ascent;
            size_t column = 0;
            for (size_t p = 0; p < text.size();) {
                size_t n = std::min(utf8_char_length(static_cast<unsigned char>(text[p])),
                                    text.size() - p);
                std::string ch = text.substr(p, n);
                if (ch != " ")
                    painter_->drawText(QPointF(static_cast<double>(column) * kColumnPoints, y),
                                       q(ch));
                column += display_width(ch);
                p += n;
            }
        }
        first = last;
    } while (first < lines.size());
}

std::unique_ptr<ReportSink> open_printer_sink(const std::filesystem::path& workdir,
                                              const std::filesystem::path& pdf_override) {
    if (!pdf_override.empty()) return std::make_unique<PrinterSink>(pdf_override);
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) return std::make_unique<PrinterSink>(printer);
    return std::make_unique<PrinterSink>(workdir / kPdfFileName);
}

PrinterFactory make_printer_factory(OutputChannel& out, std::filesystem::path pdf_override) {
    return [&out, pdf_override]() -> std::unique_ptr<ReportSink> {
        auto sink = open_printer_sink(out.workdir, pdf_override);
        out.put_progress("報告書の出力先: " + sink->where());
        return sink;
    };
}

std::unique_ptr<QGuiApplication> ensure_gui_application() {
    if (QCoreApplication::instance()) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pna";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace pna::qtprint
