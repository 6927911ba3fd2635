// Fuzz target: the data book path on arbitrary bytes. Bytes that begin like a
// zip package are a workbook; any others are a CSV book, split into sheet
// files at form feeds (one file per sheet, in the book's sheet order). The
// book is read and converted, the conversion checked, and a book without
// problems is run as the command line runs a workbook. A crash, a sanitizer
// report or a hang is a finding; a refusal with a message is the right end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/driver.h"
#include "io/report_file.h"
#include "prep/check/checker.h"
#include "prep/workbook/csv_book.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/workbook_tools.h"
#include "prep/workbook/xlsx_book.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workdir() {
    static fs::path dir = [] {
        static char tmpl[] = "/tmp/pna-fuzz-book-XXXXXX";
        char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(tmpl, ec);
        });
        return fs::path(d);
    }();
    return dir;
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The book written where the readers expect it; the path to read.
fs::path lay_out(const std::string& bytes) {
    const fs::path& dir = workdir();
    std::error_code ec;
    fs::remove_all(dir / "book", ec);
    if (bytes.rfind("PK", 0) == 0) {
        write(dir / "BOOK.xlsx", bytes);
        return dir / "BOOK.xlsx";
    }
    fs::create_directory(dir / "book");
    size_t at = 0;
    for (const std::string& name : pna::prep::sheet_names()) {
        if (at > bytes.size()) break;
        const size_t end = std::min(bytes.find('\f', at), bytes.size());
        write(dir / "book" / (name + ".csv"), bytes.substr(at, end - at));
        at = end + 1;
    }
    return dir / "book";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path book = lay_out(std::string(reinterpret_cast<const char*>(data), size));
    pna::prep::DataFromBook converted;
    try {
        converted = pna::prep::data_from_book(fs::is_directory(book) ? pna::prep::read_csv_dir(book)
                                                                     : pna::prep::read_xlsx(book));
    } catch (const std::exception&) {
        return 0;  // refused with a message
    }
    if (!converted.problems.empty()) return 0;
    for (const pna::prep::Problem& p : pna::prep::check_data_text(converted.data_text))
        (void)converted.place_of_line(p.line);
    if (fs::is_directory(book)) return 0;
    // A workbook without problems runs as the command line runs it.
    pna::QuietConsole console;
    pna::Run run(console);
    run.out.set_workdir(workdir());
    run.clock = [] { return std::string("00:00:00"); };
    pna::prep::use_workbook(run, book);
    run.out.set_printer_factory([]() -> std::unique_ptr<pna::ReportSink> {
        return std::make_unique<pna::ReportFile>(workdir() / pna::kReportFileName);
    });
    pna::execute_run(run);
    return 0;
}
