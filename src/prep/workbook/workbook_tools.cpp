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

const char* kCommands[] = {"--data-to-xlsx", "--data-from-xlsx", "--data-to-csv",
                           "--data-from-csv"};

const char* kUsage =
    "使い方: pna --data-to-xlsx データファイル -o ブック.xlsx [--force]\n"
    "        pna --data-from-xlsx ブック.xlsx -o データファイル [--force]\n"
    "        pna --data-to-csv データファイル -o フォルダ [--force]\n"
    "        pna --data-from-csv フォルダ -o データファイル [--force]\n";

int usage_error(const std::string& why) {
    std::cerr << "pna: " << why << "\n\n" << kUsage;
    return 64;
}

// The data file's own line ends and code page; a text that CP932 cannot hold
// is refused rather than written with substitutes.
std::string to_data_file_bytes(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return utf8_to_cp932(crlf);
}

Book read_book(const std::filesystem::path& p) {
    return std::filesystem::is_directory(p) ? read_csv_dir(p) : read_xlsx(p);
}

BookFromData book_of_data_file(const std::filesystem::path& input) {
    QuietRead r = read_quietly_file(input);
    try {
        return book_from_data(r);
    } catch (const std::exception& e) {
        throw std::runtime_error(input.string() + ":" + e.what());
    }
}

// The files a book command reads and writes: a CSV book is its sheet files.
std::optional<std::string> book_command_clash(const std::string& command,
                                              const std::filesystem::path& input,
                                              const std::filesystem::path& output) {
    OutputPlan plan;
    auto sheet_files = [](const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> files;
        for (const std::string& name : sheet_names()) files.push_back(dir / (name + ".csv"));
        return files;
    };
    if (command == "--data-from-csv")
        for (const auto& f : sheet_files(input)) plan.read(f, "CSV のシート");
    else
        plan.read(input, "入力ファイル");
    if (command == "--data-to-csv")
        for (const auto& f : sheet_files(output)) plan.write(f, "CSV のシート");
    else
        plan.write(output, "出力ファイル");
    return plan.clash();
}

}  // namespace

bool is_workbook_command(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* c : kCommands)
            if (!std::strcmp(argv[i], c)) return true;
    return false;
}

bool is_workbook_path(const std::filesystem::path& path) {
    return is_xlsx_path(path);
}

int workbook_main(int argc, char** argv) {
    std::string command, input, output;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (std::find(std::begin(kCommands), std::end(kCommands), a) != std::end(kCommands)) {
            if (!command.empty()) return usage_error("コマンドは一つだけ指定できます");
            command = a;
            if (i + 1 >= argc) return usage_error(a + " には入力が必要です");
            input = argv[++i];
        } else if (a == "-o") {
            if (i + 1 >= argc) return usage_error("-o には出力が必要です");
            output = argv[++i];
        } else if (a == "--force") {
            force = true;
        } else {
            return usage_error("不明な引数 " + a);
        }
    }
    if (output.empty()) return usage_error(command + " には -o 出力が必要です");
    if (const auto clash = book_command_clash(command, input, output)) return usage_error(*clash);
    try {
        if (command == "--data-to-xlsx" || command == "--data-to-csv") {
            BookFromData b = book_of_data_file(input);
            for (const auto& w : b.warnings) std::cerr << "pna: 警告: " << w << '\n';
            if (command == "--data-to-xlsx") {
                if (!force && std::filesystem::exists(output))
                    throw std::runtime_error(output + " はすでにあります (置き換えるには --force)");
                write_xlsx(b.book, output);
            } else {
                write_csv_dir(b.book, output, force);
            }
            std::cout << output << " を書きました\n";
            return 0;
        }
        DataFromBook d = data_from_book(read_book(input));
        for (const auto& w : d.warnings) std::cerr << "pna: 警告: " << input << ": " << w << '\n';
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
    if (d.problems.empty()) {
        const auto row_of = [&d](int line) { return d.place_of_line(line); };
        for (const Problem& p : check_data_text(d.data_text, row_of)) {
            const std::string where = d.place_of_line(p.line);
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

void use_workbook(Run& run, const std::filesystem::path& path) {
    auto converted = std::make_shared<DataFromBook>();
    auto read = std::make_shared<bool>(false);
    run.tables.data_path = path.string();
    // The workbook is read and converted once: the run and the file check
    // (which reviews the same text) share it, and its warnings are said once.
    run.data_text = [&run, converted, read, path] {
        if (!*read) {
            try {
                *converted = data_from_book(read_book(path));
            } catch (const std::exception& e) {
                throw DataError(e.what());
            }
            *read = true;
            for (const auto& w : converted->warnings) run.out.warn(w);
        }
        if (!converted->problems.empty()) {
            std::string all = "ワークブックに問題があります:";
            for (const auto& p : converted->problems) all += "\n" + p;
            throw DataError(all);
        }
        return converted->data_text;
    };
    run.describe_line = [converted](int line) {
        std::string where = converted->place_of_line(line);
        return where.empty() ? std::to_string(line) + " 行目 (ワークブックから作ったデータ)"
                             : where;
    };
}

}  // namespace pna::prep
