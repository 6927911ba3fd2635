#include "results/results_files.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "io/format.h"

namespace pna {

namespace {

namespace fs = std::filesystem;

std::string path_text(const fs::path& p) {
    return p.string();
}

// The number with exactly `decimals` decimals (the report's own rounding has
// already been applied to it), or its plain decimal form, appended to out.
void append_number_text(std::string& out, double v, int decimals) {
    if (decimals < 0) {
        out += plain_text(v);
        return;
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const char* b = buf;
    const char* e = r.ptr;
    // A negative value that shows as zero loses its sign.
    if (*b == '-' && std::all_of(b + 1, e, [](char ch) { return ch == '0' || ch == '.'; })) ++b;
    out.append(b, e);
}

void append_csv_cell(std::string& out, const ResultColumn& column, const ResultCell& cell) {
    if (const auto* v = std::get_if<double>(&cell)) {
        append_number_text(out, *v, column.decimals);
    } else if (const auto* s = std::get_if<std::string>(&cell)) {
        if (s->find_first_of(",\"\r\n") == std::string::npos) {
            out += *s;
            return;
        }
        out += '"';
        for (char ch : *s) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
    }
}

// The Excel number format of a column: its decimals, grouped as the report's mask.
std::string number_format(const ResultColumn& c) {
    if (c.decimals == ResultColumn::kGeneral) return "General";
    std::string f = c.grouped ? "#,##0" : "0";
    if (c.decimals > 0) f += "." + std::string(static_cast<size_t>(c.decimals), '0');
    return f;
}

fs::path temporary_beside(const fs::path& file) {
    fs::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

void replace_with(const fs::path& tmp, const fs::path& file) {
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw std::runtime_error(path_text(file) + " に書き込めません");
    }
}

}  // namespace

std::string csv_cell(const ResultColumn& column, const ResultCell& cell) {
    std::string out;
    append_csv_cell(out, column, cell);
    return out;
}

void write_results_csv(const std::vector<ResultSheet>& sheets, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw std::runtime_error("結果の CSV フォルダ " + path_text(folder) + " を作れません");
    // The text goes to the file in blocks of about this size.
    constexpr size_t kBlock = 1 << 16;
    for (const ResultSheet& sheet : sheets) {
        const fs::path file = folder / (sheet.name + ".csv");
        const fs::path tmp = temporary_beside(file);
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        std::string text = "\xEF\xBB\xBF";
        text.reserve(kBlock + 4096);
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            if (c) text += ',';
            append_csv_cell(text, ResultColumn{}, sheet.columns[c].heading());
        }
        text += "\r\n";
        if (sheet.rows)
            sheet.rows([&](const ResultRow& row) {
                for (size_t c = 0; c < row.size() && c < sheet.columns.size(); ++c) {
                    if (c) text += ',';
                    append_csv_cell(text, sheet.columns[c], row[c]);
                }
                text += "\r\n";
                if (text.size() >= kBlock) {
                    f.write(text.data(), static_cast<std::streamsize>(text.size()));
                    text.clear();
                }
            });
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        f.flush();
        if (!f) {
            f.close();
            fs::remove(tmp, ec);
            throw std::runtime_error(path_text(file) + " に書き込めません");
        }
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            throw std::runtime_error(path_text(file) + " に書き込めません");
        }
        replace_with(tmp, file);
    }
}

void write_results_xlsx(const std::vector<ResultSheet>& sheets, const fs::path& file) {
    const fs::path tmp = temporary_beside(file);
    // Rows go to the file as they are written and strings are kept inline,
    // with no shared-string table: the sheets are written row by row, in order.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path_text(tmp).c_str(), &options);
    if (!wb) throw std::runtime_error(path_text(file) + " に書き込めません");
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_text_wrap(head);
    std::map<std::string, lxw_format*> formats;
    auto format_of = [&](const ResultColumn& c) {
        const std::string f = number_format(c);
        auto it = formats.find(f);
        if (it != formats.end()) return it->second;
        lxw_format* x = workbook_add_format(wb);
        format_set_num_format(x, f.c_str());
        formats.emplace(f, x);
        return x;
    };
    for (const ResultSheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
        if (!ws) {
            workbook_close(wb);
            std::error_code ec;
            fs::remove(tmp, ec);
            throw std::runtime_error(path_text(file) + " にシート " + sheet.name + " を作れません");
        }
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const ResultColumn& col = sheet.columns[c];
            const auto cc = static_cast<lxw_col_t>(c);
            worksheet_set_column(ws, cc, cc, col.decimals == ResultColumn::kText ? 12 : 11,
                                 nullptr);
            worksheet_write_string(ws, 0, cc, col.heading().c_str(), head);
        }
        worksheet_freeze_panes(ws, 1, 0);
        std::vector<lxw_format*> column_format(sheet.columns.size());
        for (size_t c = 0; c < sheet.columns.size(); ++c)
            column_format[c] = format_of(sheet.columns[c]);
        lxw_row_t r = 1;
        if (sheet.rows)
            sheet.rows([&](const ResultRow& row) {
                for (size_t c = 0; c < row.size() && c < sheet.columns.size(); ++c) {
                    const auto cc = static_cast<lxw_col_t>(c);
                    if (const auto* v = std::get_if<double>(&row[c]))
                        worksheet_write_number(ws, r, cc, *v, column_format[c]);
                    else if (const auto* s = std::get_if<std::string>(&row[c]); s && !s->empty())
                        worksheet_write_string(ws, r, cc, s->c_str(), nullptr);
                }
                ++r;
            });
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw std::runtime_error(path_text(file) + " に書き込めません (" + lxw_strerror(err) + ")");
    }
    replace_with(tmp, file);
}

}  // namespace pna
