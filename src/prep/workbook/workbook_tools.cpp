// The workbook tools of the command line and the run from a workbook.
#include "prep/workbook/workbook_tools.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "io/file_checks.h"
#include "io/output_plan.h"
#include "io/text.h"
#include "prep/check/checker.h"
#include "prep/check/quiet_read.h"
#include "prep/workbook/csv_book.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/xlsx_book.h"

namespace pna::prep {

namespace {

// A directory is read as a CSV book, one file per sheet, and any other path as an xlsx workbook;
// the choice rests on the path alone, not on which tool was asked for.
Book read_book(const std::filesystem::path& p) {
    return std::filesystem::is_directory(p) ? read_csv_dir(p) : read_xlsx(p);
}

// The whole file is read quietly before the book is built, and an error from book_from_data, which
// already names the line, gets the input path in front of it, as "in.dat:" followed by the
// message.
BookFromData book_of_data_file(const std::filesystem::path& input,
                               const std::vector<PipeEnds>& existing = {}) {
    QuietRead r = read_quietly_file(input);
    try {
        return book_from_data(r, existing);
    } catch (const std::exception& e) {
        throw std::runtime_error(input.string() + ":" + e.what());
    }
}

// The files a book command reads and writes: a CSV book is its sheet files.
std::optional<std::string> clash_of(BookTool tool, const std::filesystem::path& input,
                                    const std::filesystem::path& output) {
    // Every file the tool reads and every file it writes is registered with one plan, and clash()
    // answers for the whole set, so a clash between any input and any output is caught before
    // anything is written.
    OutputPlan plan;
    // One path per name in sheet_names(), the explanation sheet included, each as name plus ".csv"
    // inside the directory.
    auto sheet_files = [](const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> files;
        for (const std::string& name : sheet_names()) files.push_back(dir / (name + ".csv"));
        return files;
    };
    if (tool == BookTool::DataFromCsv)
        for (const auto& f : sheet_files(input)) plan.read(f, "CSV のシート");
    else
        plan.read(input, "入力ファイル");
    // For DataToCsv each sheet file of the output directory is a separate write, so writing into
    // the input's own directory can clash file by file.
    if (tool == BookTool::DataToCsv)
        for (const auto& f : sheet_files(output)) plan.write(f, "CSV のシート");
    else
        plan.write(output, "出力ファイル");
    return plan.clash();
}

}  // namespace

// The new book is converted straight back with data_from_book, and any problem of that read-back
// throws, so a caller never receives a book that could not be read again; the read-back is
// returned with the book.
BookOfText book_of_text(const std::string& utf8_text, const std::vector<PipeEnds>& existing) {
    BookFromData made;
    try {
        made = book_from_data(read_quietly_text(utf8_text), existing);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            std::string("データを読み終えられないためワークブックを作れません: ") + e.what());
    }
    DataFromBook back = data_from_book(made.book);
    if (!back.problems.empty()) {
        std::string all = "このデータから作るワークブックは読み戻せません:";
        for (const auto& p : back.problems) all += "\n" + p;
        throw std::runtime_error(all);
    }
    return {std::move(made.book), std::move(made.warnings), std::move(back)};
}

bool is_workbook_path(const std::filesystem::path& path) {
    return is_xlsx_path(path);
}

std::optional<std::string> book_clash(const BookRequest& request) {
    return clash_of(request.tool, request.input, request.output);
}

// One branch turns a data file into a book, the other a book into a data file; either way an
// existing output survives without force, checked here for xlsx, by write_csv_dir for CSV and by
// write_file_atomically for the data file.
int run_book_tool(const BookRequest& request) {
    const std::string& input = request.input;
    const std::string& output = request.output;
    const bool force = request.force;
    try {
        if (request.tool == BookTool::DataToXlsx || request.tool == BookTool::DataToCsv) {
            BookFromData b = book_of_data_file(input);
            for (const auto& w : b.warnings) std::cerr << "pna: 警告: " << w << '\n';
            if (request.tool == BookTool::DataToXlsx) {
                if (!force && std::filesystem::exists(output))
                    throw std::runtime_error(output + " はすでにあります (置き換えるには --force)");
                write_xlsx(b.book, output);
            } else {
                write_csv_dir(b.book, output, force);
            }
            std::cout << output << " を書きました\n";
            return 0;
        }
        // Both From tools take this path, and read_book picks CSV or xlsx by whether the input is
        // a directory.
        DataFromBook d = data_from_book(read_book(input));
        for (const auto& w : d.warnings) std::cerr << "pna: 警告: " << input << ": " << w << '\n';
        // The data file has no field for the 既設 marks: say what is left behind.
        if (!d.existing_pipes.empty() && d.problems.empty())
            std::cerr << "pna: 警告: " << input << ": 既設の印 " << d.existing_pipes.size()
                      << " 本はデータファイルに入りません (設計では --existing で指定できます)\n";
        // A single problem is enough to write nothing: each is printed with the input path and the
        // status is 1.
        if (!d.problems.empty()) {
            for (const auto& p : d.problems) std::cerr << "pna: " << input << ": " << p << '\n';
            std::cerr << "pna: 問題 " << d.problems.size() << " 件のため " << output
                      << " は書いていません\n";
            return 1;
        }
        // An existing file is replaced only with --force.
        write_file_atomically(output, to_data_file_bytes(d.data_text), force);
        std::cout << output << " を書きました\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pna: " << e.what() << '\n';
        return 1;
    }
}

// Everything goes to stdout; warnings count toward the total like problems, so a book with only
// warnings still gives status 1 and is not reported as free of problems.
int check_workbook(const std::filesystem::path& book_path) {
    const std::string name = book_path.string();
    DataFromBook d;
    try {
        d = data_from_book(read_book(book_path));
    } catch (const std::exception& e) {
        std::cout << name << ": " << e.what() << '\n';
        return 1;
    }
    size_t count = d.problems.size();
    for (const auto& p : d.problems) std::cout << name << ": " << p << '\n';
    for (const auto& w : d.warnings) std::cout << name << ": " << w << '\n';
    count += d.warnings.size();
    // The data text is not usable while problems exist, so the data-file check runs only on a book
    // that converted cleanly.
    if (d.problems.empty()) {
        const auto row_of = [&d](int line) { return d.place_of_line(line); };
        for (const Problem& p : check_data_text(d.data_text, row_of)) {
            const std::string where = d.place_of_line(p.line);
            // A line with no sheet and row prints its problem without a place prefix.
            std::cout << name << ": " << (where.empty() ? "" : where + ": ") << p.text << '\n';
            ++count;
        }
    }
    if (count == 0) {
        std::cout << name << ": 問題はありません\n";
        return 0;
    }
    std::cout << name << ": 問題 " << count << " 件\n";
    return 1;
}

// Unlike run_book_tool, the conversion's warnings are not reported here; only problems stop it, by
// throwing.
DataFileOfBook data_file_of_book(const std::filesystem::path& book) {
    const DataFromBook d = data_from_book(read_book(book));
    if (!d.problems.empty()) {
        std::string all = book.string() + ": ワークブックに問題があります:";
        for (const auto& p : d.problems) all += "\n" + p;
        throw std::runtime_error(all);
    }
    return {to_data_file_bytes(d.data_text), d.existing_pipes};
}

void write_book_of_data_file(const std::filesystem::path& data, const std::filesystem::path& xlsx,
                             const std::vector<PipeEnds>& existing, bool replace) {
    const BookFromData b = book_of_data_file(data, existing);
    // With the error_code form, a failed existence test counts as no file rather than throwing.
    std::error_code ec;
    if (!replace && std::filesystem::exists(xlsx, ec))
        throw std::runtime_error(xlsx.string() + " はすでにあります");
    write_xlsx(b.book, xlsx);
}

void use_workbook(Run& run, const std::filesystem::path& path) {
    // Both closures share these two pointers, so the conversion outlives this call and is made
    // once for the whole run.
    auto converted = std::make_shared<DataFromBook>();
    auto read = std::make_shared<bool>(false);
    run.tables.data_path = path.string();
    // The workbook is read and converted once: the run and the file check
    // (which reviews the same text) share it, and its warnings are said once.
    run.data_text = [&run, converted, read, path] {
        // If reading or converting throws, the flag stays false and the next call tries again;
        // once it succeeds, the warnings are passed to run.out exactly once.
        if (!*read) {
            try {
                *converted = data_from_book(read_book(path));
            } catch (const std::exception& e) {
                throw DataError(e.what());
            }
            *read = true;
            for (const auto& w : converted->warnings) run.out.warn(w);
        }
        // Problems are tested on every call, not only the first, so each later request for the
        // text throws the same error again.
        if (!converted->problems.empty()) {
            std::string all = "ワークブックに問題があります:";
            for (const auto& p : converted->problems) all += "\n" + p;
            throw DataError(all);
        }
        return converted->data_text;
    };
    run.describe_line = [converted](int line) {
        std::string where = converted->place_of_line(line);
        // A line with no recorded place falls back to its number, as "12 行目 (ワークブックから作ったデータ)".
        return where.empty() ? std::to_string(line) + " 行目 (ワークブックから作ったデータ)"
                             : where;
    };
}

}  // namespace pna::prep
