#include "io/qt/printer_sink.h"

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
#include <cstdlib>
#include <stdexcept>

#include "io/text.h"

namespace pna::qtprint {

namespace {

QString q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont report_font() {
    QFont f(q(report_font_family()));
    // Painting is done in points (see paint), so a pixel here is a point.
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
        // margins it allows; paint shrinks the page if 132 columns no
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

PrinterSink::PrinterSink(std::string where) : where_(std::move(where)) {}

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
    if (!page_.empty()) end_page();
}

void PrinterSink::end_page() {
    Page page;
    page.lines.swap(page_);
    if (options_.footer) page.footer = options_.footer();
    pages_.push_back(std::move(page));
}

void PrinterSink::close() {
    if (closed_) return;
    closed_ = true;
    if (!page_.empty()) end_page();
    if (options_.preview) {
        // The window: the user sees the pages and chooses where they go.
        if (anything_)
            printed_to_ = options_.preview([this](QPrinter& printer) {
                QPainter painter;
                if (!painter.begin(&printer)) return false;
                bool ok = paint(printer, painter);
                painter.end();
                return ok;
            });
        return;
    }
    if (!anything_ && !pdf_) {
        // Nothing was printed: no sheet goes to the printer.
        printer_->abort();
        if (painter_->isActive()) painter_->end();
        return;
    }
    // A document without any line still has its one (empty) sheet.
    if (pages_.empty()) pages_.emplace_back();
    if (!paint(*printer_, *painter_)) throw std::runtime_error("改ページできません: " + where_);
    painter_->end();
    if (printer_->printerState() == QPrinter::Error)
        throw std::runtime_error("印刷を終了できません: " + where_);
    printed_to_ = where_;
    if (!pdf_partial_.empty()) {
        std::error_code ec;
        std::filesystem::rename(pdf_partial_, pdf_final_, ec);
        if (ec)
            throw std::runtime_error("印刷した PDF を " + where_ +
                                     " に置けません: " + ec.message());
        pdf_partial_.clear();
    }
}

// Every page of the report from the top left of the text area (the printable
// area less the binding margin and the footer band): each character at its
// display column, so columns stay aligned whatever the glyph widths of the
// face. A page too wide or too long is shrunk as a whole, down to kMinScale;
// beyond that it goes on over further sheets. Each sheet ends with its footer.
bool PrinterSink::paint(QPrinter& printer, QPainter& painter) const {
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Point);
    const double binding = std::clamp(options_.binding_mm, 0.0, 50.0) * 72.0 / 25.4;
    const double width = std::max(kColumnPoints, printable.width() - binding);
    const double height = std::max(kLinePitch, printable.height() - kFooterPoints);

    struct Layout {
        double scale;
        size_t per_sheet;
        size_t sheets;
    };
    std::vector<Layout> layouts;
    size_t total = 0;
    for (const Page& page : pages_) {
        double scale = std::min(1.0, width / (kWidestColumns * kColumnPoints));
        double needed = static_cast<double>(page.lines.size()) * kLinePitch;
        if (needed * scale > height) {
            double fit = height / needed;
            scale = std::max(fit, std::min(scale, kMinScale));
        }
        size_t per_sheet = std::max<size_t>(
            1, static_cast<size_t>(std::floor(height / (kLinePitch * scale) + 1e-9)));
        size_t sheets = std::max<size_t>(1, (page.lines.size() + per_sheet - 1) / per_sheet);
        layouts.push_back({scale, per_sheet, sheets});
        total += sheets;
    }

    QFont font = report_font();
    QFontMetricsF metrics(font);
    const double ascent = metrics.ascent();
    const double device_per_point = printer.resolution() / 72.0;
    const QString of_total = QStringLiteral(" / %1").arg(total);

    size_t sheet = 0;
    for (size_t k = 0; k < pages_.size(); ++k) {
        const std::vector<std::string>& lines = pages_[k].lines;
        const Layout& layout = layouts[k];
        size_t first = 0;
        do {
            if (sheet > 0 && !printer.newPage()) return false;
            ++sheet;
            painter.resetTransform();
            painter.scale(device_per_point, device_per_point);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The footer, at full size whatever the scale of the page.
            const double footer_y = height + kFooterPoints - metrics.descent() - 2.0;
            if (!pages_[k].footer.empty())
                painter.drawText(QPointF(binding, footer_y), q(pages_[k].footer));
            const QString number = QString::number(sheet) + of_total;
            painter.drawText(QPointF(binding + width - metrics.horizontalAdvance(number), footer_y),
                             number);

            painter.translate(binding, 0);
            painter.scale(layout.scale, layout.scale);
            size_t last = std::min(lines.size(), first + layout.per_sheet);
            for (size_t i = first; i < last; ++i) {
                const std::string& text = lines[i];
                double y = static_cast<double>(i - first) * kLinePitch + ascent;
                size_t column = 0;
                for (size_t p = 0; p < text.size();) {
                    size_t n = std::min(utf8_char_length(static_cast<unsigned char>(text[p])),
                                        text.size() - p);
                    std::string ch = text.substr(p, n);
                    if (ch != " ")
                        painter.drawText(QPointF(static_cast<double>(column) * kColumnPoints, y),
                                         q(ch));
                    column += display_width(ch);
                    p += n;
                }
            }
            first = last;
        } while (first < lines.size());
    }
    return true;
}

std::unique_ptr<ReportSink> open_printer_sink(const std::filesystem::path& workdir,
                                              const std::filesystem::path& pdf_override) {
    if (!pdf_override.empty()) return std::make_unique<PrinterSink>(pdf_override);
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) return std::make_unique<PrinterSink>(printer);
    return std::make_unique<PrinterSink>(workdir / kPdfFileName);
}

PrinterFactory make_printer_factory(OutputChannel& out, std::filesystem::path pdf_override,
                                    PrintOptions options) {
    return [&out, pdf_override, options]() -> std::unique_ptr<ReportSink> {
        std::unique_ptr<PrinterSink> sink;
        if (options.preview)
            sink = std::make_unique<PrinterSink>(std::string("印刷プレビュー"));
        else if (!pdf_override.empty())
            sink = std::make_unique<PrinterSink>(pdf_override);
        else if (QPrinterInfo printer = QPrinterInfo::defaultPrinter(); !printer.isNull())
            sink = std::make_unique<PrinterSink>(printer);
        else
            sink = std::make_unique<PrinterSink>(out.workdir() / kPdfFileName);
        sink->set_options(options);
        out.put_progress("報告書の出力先: " + sink->where());
        return sink;
    };
}

}  // namespace pna::qtprint
