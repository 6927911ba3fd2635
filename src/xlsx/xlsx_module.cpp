// xlsx in and out. libxlsxwriter writes the sheets with bold table titles and
// headings and text cells for every text column (so a node named 1 stays a
// name); xlsx/workbook_reader reads every cell back as what it holds.
#include "xlsx/xlsx_module.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/workbook/workbook.h"
#include "xlsx/lxw_cause.h"
#include "xlsx/workbook_reader.h"

namespace pna::prep {

namespace {

void check(lxw_error e, const std::filesystem::path& path) {
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(path.string() + " に書き込めません (" + lxw_cause(e) + ")");
}

}  // namespace

void write_book(const Book& book, const std::filesystem::path& tmp,
                const std::filesystem::path& path) {
    errno = 0;
    lxw_workbook* wb = workbook_new(tmp.string().c_str());
    if (!wb) throw std::runtime_error(path.string() + " に書き込めません (メモリが足りません)");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_bg_color(title, 0xDDEBF7);
    lxw_error err = LXW_NO_ERROR;
    for (const Sheet& s : book.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.c_str());
        if (!ws) {
            err = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        const bool explanation = s.name == kExplanationSheet;
        worksheet_set_column(ws, 0, explanation ? 0 : 30, explanation ? 90 : 13, nullptr);
        // A row after an empty row (or the first) is a table title, the next
        // its headings.
        bool after_gap = true;
        int heading_row = -1;
        for (size_t r = 0; r < s.rows.size(); ++r) {
            const Row& row = s.rows[r];
            if (row.empty()) {
                after_gap = true;
                continue;
            }
            lxw_format* f = nullptr;
            if (!explanation && after_gap) {
                f = title;
                heading_row = static_cast<int>(r) + 1;
            } else if (!explanation && static_cast<int>(r) == heading_row) {
                f = bold;
            }
            after_gap = false;
            for (size_t c = 0; c < row.size() && err == LXW_NO_ERROR; ++c) {
                const Cell& cell = row[c];
                const auto rr = static_cast<lxw_row_t>(r);
                const auto cc = static_cast<lxw_col_t>(c);
                if (cell.kind == Cell::Kind::Number)
                    err = worksheet_write_number(ws, rr, cc, cell.number, f);
                else if (cell.kind == Cell::Kind::Text)
                    err = worksheet_write_string(ws, rr, cc, cell.text.c_str(), f);
            }
        }
        if (err != LXW_NO_ERROR) break;
    }
    errno = 0;
    lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    check(err, path);
}

Book read_book(const std::string& bytes, const std::filesystem::path& path,
               std::uint64_t max_unpacked_bytes) {
    return read_workbook(bytes, "ワークブック " + path.string(), max_unpacked_bytes);
}

}  // namespace pna::prep

// The entries the program looks up by name.
extern "C" {

void pna_xlsx_write_book(const pna::prep::Book* book, const std::filesystem::path* tmp,
                         const std::filesystem::path* path) {
    pna::prep::write_book(*book, *tmp, *path);
}

void pna_xlsx_read_book(const std::string* bytes, const std::filesystem::path* path,
                        std::uint64_t max_unpacked_bytes, pna::prep::Book* out) {
    *out = pna::prep::read_book(*bytes, *path, max_unpacked_bytes);
}

}  // extern "C"
