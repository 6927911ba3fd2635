/*
 * Writes a ResultsBook as an xlsx workbook through libxlsxwriter in constant-memory mode. write
 * sets the title and creates the shared formats first. Then, for each sheet marked in_workbook, it
 * writes the notes, the heading row and the rows streamed from the sheet's callback, and finally
 * sets the column widths, the filter and the frozen panes. Errors from single library calls are
 * held as the first one seen and are raised only after the workbook is closed, and a failed close
 * is raised ahead of them.
 */
#include "xlsx/results_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "io/text.h"
#include "xlsx/lxw_cause.h"

namespace pna {

namespace {

namespace fs = std::filesystem;

// The font of Japanese Excel's own new books, at its size.
constexpr const char* kFont = "游ゴシック";
constexpr double kFontSize = 11;
constexpr uint8_t kShiftJisCharset = 128;
constexpr uint8_t kModernFamily = 3;

// Excel's column width counts the digits of the book's default font; a
// full-width character of the Japanese font takes a little over two of them.
constexpr double kUnitsPerColumn = 1.1;
constexpr double kCellPadding = 2;  // the text's indent and the numbers' room on the right
// Upper bound, in Excel width units, of any column however long its values are.
constexpr double kMaxWidth = 60;
// A heading longer than this many display columns wraps onto a second line.
constexpr size_t kLongHeading = 14;
constexpr double kHeadingRowHeight = 30;  // points: two lines of the font

constexpr uint8_t kA4 = 9;
constexpr double kSideMargin = 0.5, kTopMargin = 0.6, kBottomMargin = 0.7;  // inches

// Display columns of a number as its format shows it.
size_t number_width(const ResultColumn& c, double v) {
    // For a General column, the length of the %.7g text stands in for the width; snprintf returns
    // that length.
    if (c.decimals < 0) {
        char buf[32];
        return static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.7g", v));
    }
    const double a = std::fabs(v);
    // Digits before the point; values below 1 count one for the leading 0. For example, 1234.5
    // with one decimal and grouping gives 4 digits, plus 1 separator, plus 2 for ".5", which is 7,
    // the length of "1,234.5".
    size_t digits = a < 1 ? 1 : static_cast<size_t>(std::floor(std::log10(a))) + 1;
    if (c.grouped) digits += (digits - 1) / 3;
    return digits + (c.decimals > 0 ? static_cast<size_t>(c.decimals) + 1 : 0) + (v < 0 ? 1 : 0);
}

// '&' starts a code in a header or footer, which holds at most 255
// characters: a long project name is cut.
std::string footer_text(const std::string& s) {
    // Caps the name at 100 characters, so the footer with its codes and the page text stays within
    // the 255-character limit.
    constexpr size_t kMaxChars = 100;
    std::string out;
    size_t chars = 0;
    // Counts characters, not bytes: each step copies one whole UTF-8 sequence, and the max with 1
    // keeps the loop moving on a byte that reports length 0.
    for (size_t i = 0; i < s.size() && chars < kMaxChars; ++chars) {
        const size_t len = std::max<size_t>(1, utf8_char_length(static_cast<unsigned char>(s[i])));
        // A doubled '&' prints as one '&' instead of starting a code.
        if (s[i] == '&') out += '&';
        out.append(s, i, len);
        i += len;
    }
    return out;
}

class ResultsWorkbookWriter {
  public:
    ResultsWorkbookWriter(const ResultsBook& book, const fs::path& tmp, const fs::path& file)
        : book_(book), file_(file) {
        // Rows go to the file as they are written and strings are kept inline,
        // with no shared-string table: the sheets are written row by row, in order.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Cleared so that any errno seen on failure comes from workbook_new_opt.
        errno = 0;
        wb_ = workbook_new_opt(tmp.string().c_str(), &options);
        if (!wb_) {
            const int err = errno;
            // A null workbook with errno still 0 is reported as lack of memory.
            throw std::runtime_error(file.string() + " に書き込めません (" +
                                     (err ? file_error_cause(err) : "メモリが足りません") + ")");
        }
    }
    ~ResultsWorkbookWriter() {
        // Closes only if write did not already do so; this covers a throw from write_sheet.
        if (wb_) workbook_close(wb_);
    }
    ResultsWorkbookWriter(const ResultsWorkbookWriter&) = delete;
    ResultsWorkbookWriter& operator=(const ResultsWorkbookWriter&) = delete;

    void write() {
        properties();
        make_formats();
        for (const ResultSheet& sheet : book_.sheets)
            if (sheet.in_workbook) write_sheet(sheet);
        // Cleared so that lxw_cause reads a system cause from this close only.
        errno = 0;
        const lxw_error err = workbook_close(wb_);
        // Nulled before any throw so that the destructor does not close the workbook a second
        // time.
        wb_ = nullptr;
        if (err != LXW_NO_ERROR) fail(err);
        if (first_error_ != LXW_NO_ERROR) fail(first_error_);
    }

  private:
    const ResultsBook& book_;
    const fs::path& file_;
    lxw_workbook* wb_ = nullptr;
    lxw_format* heading_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* note_ = nullptr;
    std::map<std::string, lxw_format*> number_formats_;
    lxw_error first_error_ = LXW_NO_ERROR;

    [[noreturn]] void fail(lxw_error e) {
        throw std::runtime_error(file_.string() + " に書き込めません (" + lxw_cause(e) + ")");
    }
    void keep(lxw_error e) {
        // Only the first error is kept; later failures of the same write are dropped.
        if (e != LXW_NO_ERROR && first_error_ == LXW_NO_ERROR) first_error_ = e;
    }

    // Every format starts from this font, so all cells, headings and notes share it.
    lxw_format* font_format() {
        lxw_format* f = workbook_add_format(wb_);
        format_set_font_name(f, kFont);
        format_set_font_size(f, kFontSize);
        format_set_font_charset(f, kShiftJisCharset);
        format_set_font_family(f, kModernFamily);
        return f;
    }

    void properties() {
        lxw_doc_properties p{};
        std::string title = book_.project.empty() ? "計算結果" : book_.project + " 計算結果";
        p.title = title.data();
        keep(workbook_set_properties(wb_, &p));
    }

    void make_formats() {
        heading_ = font_format();
        format_set_bold(heading_);
        format_set_text_wrap(heading_);
        format_set_align(heading_, LXW_ALIGN_CENTER);
        format_set_align(heading_, LXW_ALIGN_VERTICAL_CENTER);
        format_set_bg_color(heading_, 0xDDEBF7);
        format_set_border(heading_, LXW_BORDER_THIN);
        text_ = font_format();
        format_set_indent(text_, 1);
        note_ = font_format();
    }

    // Formats are cached by their format string, so columns with the same decimals and grouping
    // share one format.
    lxw_format* number_format(const ResultColumn& c) {
        const std::string f = results_number_format(c);
        auto it = number_formats_.find(f);
        if (it != number_formats_.end()) return it->second;
        lxw_format* x = font_format();
        format_set_num_format(x, f.c_str());
        number_formats_.emplace(f, x);
        return x;
    }

    void page_setup(lxw_worksheet* ws, lxw_row_t heading_row) {
        worksheet_set_landscape(ws);
        worksheet_set_paper(ws, kA4);
        // One page wide and any number of pages tall.
        worksheet_fit_to_pages(ws, 1, 0);
        worksheet_set_margins(ws, kSideMargin, kSideMargin, kTopMargin, kBottomMargin);
        keep(worksheet_repeat_rows(ws, heading_row, heading_row));
        // &L, &C and &R start the left, centre and right sections; &A is the sheet name, &P the
        // page and &N the page count.
        const std::string footer = "&L" + footer_text(book_.project) + "&C&A&Rページ &P / &N";
        keep(worksheet_set_footer(ws, footer.c_str()));
    }

    // The notes, a blank row, and then the table; returns the heading row.
    lxw_row_t write_notes(lxw_worksheet* ws, const ResultSheet& sheet) {
        lxw_row_t r = 0;
        for (const SheetNote& n : sheet.notes) {
            keep(worksheet_write_string(ws, r, 0, n.text.c_str(), note_));
            if (n.value) {
                const ResultColumn c{"", n.unit, n.decimals, n.grouped};
                keep(worksheet_write_number(ws, r, 1, *n.value, number_format(c)));
                if (!n.unit.empty()) keep(worksheet_write_string(ws, r, 2, n.unit.c_str(), text_));
            }
            ++r;
        }
        // With notes, one blank row is left before the heading: two notes fill rows 0 and 1, row 2
        // stays blank and the heading goes in row 3. With no notes the heading is row 0.
        return sheet.notes.empty() ? 0 : r + 1;
    }

    void write_sheet(const ResultSheet& sheet) {
        lxw_worksheet* ws = workbook_add_worksheet(wb_, sheet.name.c_str());
        // The write stops with the sheet named; the destructor still closes the workbook.
        if (!ws)
            throw std::runtime_error(file_.string() + " にシート " + sheet.name + " を作れません");
        const size_t n = sheet.columns.size();
        const lxw_row_t head = write_notes(ws, sheet);
        page_setup(ws, head);

        // A note with a total lays its text in column A and its number in B:
        // both columns are wide enough for them.
        std::vector<size_t> width(n, 0);
        for (const SheetNote& note : sheet.notes)
            if (note.value && n > 1) {
                width[0] = std::max(width[0], display_width(note.text));
                width[1] = std::max(
                    width[1], number_width({"", "", note.decimals, note.grouped}, *note.value));
            }
        bool long_heading = false;
        for (size_t c = 0; c < n; ++c) {
            const size_t w = display_width(sheet.columns[c].heading());
            long_heading = long_heading || w > kLongHeading;
            // A long heading wraps onto two lines, so its column needs about half its width: a
            // heading 20 columns wide gives 11.
            width[c] = std::max(width[c], w > kLongHeading ? (w + 1) / 2 + 1 : w);
        }
        // The taller heading row is set only when some heading wraps.
        if (long_heading) keep(worksheet_set_row(ws, head, kHeadingRowHeight, nullptr));
        for (size_t c = 0; c < n; ++c)
            keep(worksheet_write_string(ws, head, static_cast<lxw_col_t>(c),
                                        sheet.columns[c].heading().c_str(), heading_));

        std::vector<lxw_format*> format(n);
        for (size_t c = 0; c < n; ++c)
            format[c] = sheet.columns[c].is_text() ? text_ : number_format(sheet.columns[c]);
        lxw_row_t r = head + 1;
        if (sheet.rows)
            sheet.rows([&](const ResultRow& row) {
                // Cells beyond the sheet's columns are dropped; a short row leaves its remaining
                // cells blank.
                const size_t cells = std::min(row.size(), n);
                for (size_t c = 0; c < cells; ++c) {
                    const auto cc = static_cast<lxw_col_t>(c);
                    if (const auto* v = std::get_if<double>(&row[c])) {
                        keep(worksheet_write_number(ws, r, cc, *v, format[c]));
                        width[c] = std::max(width[c], number_width(sheet.columns[c], *v));
                    } else if (const auto* s = std::get_if<std::string>(&row[c]);
                               s && !s->empty()) {
                        keep(worksheet_write_string(ws, r, cc, s->c_str(), format[c]));
                        width[c] = std::max(width[c], display_width(*s));
                    }
                }
                ++r;
            });

        for (size_t c = 0; c < n; ++c) {
            // For example, widest content 10 gives 10 × 1.1 + 2 = 13 units, capped at kMaxWidth.
            const double w =
                std::min(kMaxWidth, static_cast<double>(width[c]) * kUnitsPerColumn + kCellPadding);
            keep(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), w,
                                      nullptr));
        }
        // The filter runs from the heading row down to the last row written; with no rows it
        // covers the heading alone.
        if (n > 0) keep(worksheet_autofilter(ws, head, 0, r - 1, static_cast<lxw_col_t>(n - 1)));
        // Freezes the panes below the heading row and to the right of the sheet's frozen_columns.
        worksheet_freeze_panes(ws, head + 1, sheet.frozen_columns);
    }
};

}  // namespace

std::string results_number_format(const ResultColumn& c) {
    // kGeneral columns use Excel's General format and take no padding.
    if (c.decimals == ResultColumn::kGeneral) return "General";
    std::string f = c.grouped ? "#,##0" : "0";
    if (c.decimals > 0) f += "." + std::string(static_cast<size_t>(c.decimals), '0');
    // "_ " reserves the width of a space at the right; for example, two decimals with grouping
    // give "#,##0.00_ ".
    return f + "_ ";
}

void write_results_workbook(const ResultsBook& book, const fs::path& tmp, const fs::path& file) {
    // The writer is a temporary: write closes the workbook on success, and the destructor closes
    // it when write throws.
    ResultsWorkbookWriter(book, tmp, file).write();
}

}  // namespace pna

void pna_results_xlsx_write(const pna::ResultsBook* book, const std::filesystem::path* tmp,
                            const std::filesystem::path* file) {
    // All three pointers are dereferenced, so the caller must pass non-null objects.
    pna::write_results_workbook(*book, *tmp, *file);
}
