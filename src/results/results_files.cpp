#include "results/results_files.h"

#include <xlsxwriter.h>

#include <charconv>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "io/format.h"

namespace pna {

namespace {

namespace fs = std::filesystem;

std::string path_text(const fs::path& p) {
    return p.string();
}

// The number with exactly `decimals` decimals (the report's own rounding has
// already been applied to it), or its plain decimal form.
std::string number_text(double v, int decimals) {
    if (decimals < 0) return plain_text(v);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (s.rfind("-", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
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
    if (std::holds_alternative<double>(cell))
        return number_text(std::get<double>(cell), column.decimals);
    if (const auto* s = std::get_if<std::string>(&cell)) {
        if (s->find_first_of(",\"\r\n") == std::string::npos) return *s;
        std::string q = "\"";
        for (char ch : *s) {
            if (ch == '"') q += '"';
            q += ch;
        }
        return q + "\"";
    }
    return {};
}

void write_results_csv(const std::vector<ResultSheet>& sheets, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw std::runtime_error("結果の CSV フォルダ " + path_text(folder) + " を作れません");
    for (const ResultSheet& sheet : sheets) {
        const fs::path file = folder / (sheet.name + ".csv");
        const fs::path tmp = temporary_beside(file);
        std::string text = "\xEF\xBB\xBF";
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            if (c) text += ',';
            text += csv_cell(ResultColumn{}, sheet.columns[c].heading());
        }
        text += "\r\n";
        for (const auto& row : sheet.rows) {
            for (size_t c = 0; c < row.size() && c < sheet.columns.size(); ++c) {
                if (c) text += ',';
                text += csv_cell(sheet.columns[c], row[c]);
            }
            text += "\r\n";
        }
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text;
            f.flush();
            if (!f) {
                fs::remove(tmp, ec);
                throw std::runtime_error(path_text(file) + " に書き込めません");
            }
        }
        replace_with(tmp, file);
    }
}

void write_results_xlsx(const std::vector<ResultSheet>& sheets, const fs::path& file) {
    const fs::path tmp = temporary_beside(file);
    lxw_workbook* wb = workbook_new(path_text(tmp).c_str());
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
        lxw_row_t r = 1;
        for (const auto& row : sheet.rows) {
            for (size_t c = 0; c < row.size() && c < sheet.columns.size(); ++c) {
                const auto cc = static_cast<lxw_col_t>(c);
                if (const auto* v = std::get_if<double>(&row[c]))
                    worksheet_write_number(ws, r, cc, *v, format_of(sheet.columns[c]));
                else if (const auto* s = std::get_if<std::string>(&row[c]); s && !s->empty())
                    worksheet_write_string(ws, r, cc, s->c_str(), nullptr);
            }
            ++r;
        }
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
