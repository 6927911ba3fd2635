// CSV files of a book. The format is small enough to write here, and the one
// thing a general CSV library drops matters: whether a field was quoted, which
// tells a text from a number.
#include "prep/workbook/csv_book.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "io/data_file.h"
#include "io/file_checks.h"
#include "io/text.h"

namespace pna::prep {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace

std::string sheet_to_csv(const Sheet& sheet) {
    std::string out = kBom;
    for (const Row& row : sheet.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out += ',';
            const Cell& cell = row[c];
            if (cell.kind == Cell::Kind::Number)
                out += number_text(cell.number);
            else if (cell.kind == Cell::Kind::Text)
                out += quoted(cell.text);
        }
        out += "\r\n";
    }
    return out;
}

Sheet sheet_from_csv(const std::string& name, const std::string& text) {
    Sheet sheet{name, {}};
    size_t p = text.rfind(kBom, 0) == 0 ? 3 : 0;
    const size_t n = text.size();
    Row row;
    while (p < n) {
        Cell cell;
        if (text[p] == '"') {
            std::string v;
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        v += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                v += text[p++];
            }
            // Anything between the closing quote and the delimiter belongs to it.
            while (p < n && text[p] != ',' && text[p] != '\r' && text[p] != '\n') v += text[p++];
            cell = Cell::of_text(v);
        } else {
            size_t e = p;
            while (e < n && text[e] != ',' && text[e] != '\r' && text[e] != '\n') ++e;
            std::string v = text.substr(p, e - p);
            p = e;
            double d = 0;
            if (v.find_first_not_of(" \t") == std::string::npos)
                cell = {};
            else if (DataFile::parse_number(v, d))
                cell = Cell::of_number(d);
            else
                cell = Cell::of_text(v);
        }
        row.push_back(std::move(cell));
        if (p < n && text[p] == ',') {
            ++p;
            if (p == n) row.emplace_back();
            continue;
        }
        // End of the line.
        if (p < n && text[p] == '\r') ++p;
        if (p < n && text[p] == '\n') ++p;
        while (!row.empty() && row.back().empty()) row.pop_back();
        sheet.rows.push_back(std::move(row));
        row.clear();
    }
    if (!row.empty()) {
        while (!row.empty() && row.back().empty()) row.pop_back();
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

void write_csv_dir(const Book& book, const std::filesystem::path& dir, bool force) {
    std::filesystem::create_directories(dir);
    for (const Sheet& s : book.sheets) {
        const auto path = dir / (s.name + ".csv");
        if (!force && std::filesystem::exists(path))
            throw std::runtime_error(path.string() + " はすでにあります (置き換えるには --force)");
    }
    for (const Sheet& s : book.sheets)
        write_file_atomically(dir / (s.name + ".csv"), sheet_to_csv(s), true);
}

namespace {

// A sheet file that a spreadsheet program saved in another encoding or with
// another separator is named as such: read as UTF-8 CSV it would only show as
// missing tables.
void check_csv_form(const std::string& text, const std::string& what) {
    const bool utf16_mark = text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;
    if (utf16_mark || text.find('\0') != std::string::npos)
        throw std::runtime_error(what +
                                 " は UTF-16 (Unicode テキスト) で保存されています。"
                                 "CSV UTF-8 (コンマ区切り) で保存し直してください");
    if (!is_valid_utf8(text))
        throw std::runtime_error(what +
                                 " は UTF-8 ではありません (Shift_JIS・CP932 で保存されているよう"
                                 "です)。CSV UTF-8 (コンマ区切り) で保存し直してください");
    // The separator of the fields outside quotes: a book's sheets all have
    // tables of several columns.
    size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (commas == 0 && (semicolons > 0 || tabs > 0))
        throw std::runtime_error(what + " の区切りが" +
                                 (tabs >= semicolons ? "タブです" : "セミコロン (;) です") +
                                 "。CSV UTF-8 (コンマ区切り) で保存し直してください");
}

}  // namespace

Book read_csv_dir(const std::filesystem::path& dir) {
    Book book;
    for (const std::string& name : sheet_names()) {
        const auto path = dir / (name + ".csv");
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        // Only a regular file of the data file's size: a pipe never blocks the read.
        const std::string what = "CSV のシート " + path.string();
        std::string text = read_regular_file(path, what, kMaxDataFileBytes);
        check_csv_form(text, what);
        book.sheets.push_back(sheet_from_csv(name, text));
    }
    if (book.sheets.empty())
        throw std::runtime_error(dir.string() +
                                 " にシートの CSV ファイル (制御.csv など) がありません");
    return book;
}

}  // namespace pna::prep
