#include "results/results_files.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "io/file_checks.h"
#include "io/format.h"
#include "io/module_loader.h"
#include "results/results_workbook_module.h"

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
        throw FileError(
            "結果の CSV フォルダ " + path_text(folder) + " を作れません (" +
            (ec ? file_error_cause(ec.value()) : std::string("フォルダではありません")) + ")");
    // The text goes to the file in blocks of about this size.
    constexpr size_t kBlock = 1 << 16;
    for (const ResultSheet& sheet : sheets) {
        AtomicFile f(folder / (sheet.name + ".csv"), true);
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
                    f.write(text);
                    text.clear();
                }
            });
        f.write(text);
        f.commit();
    }
}

void write_results_xlsx(const ResultsBook& book, const fs::path& file) {
    auto write = module_entry(kWriteResultsWorkbook);
    // The library writes the workbook by name, under the unique temporary
    // name, which is removed if anything fails.
    AtomicFile f(file, true);
    const fs::path tmp = f.hand_over();
    write(&book, &tmp, &file);
    f.commit();
}

}  // namespace pna
