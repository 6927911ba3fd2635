#include "prep/workbook/xlsx_book.h"

#include <algorithm>
#include <cctype>

#include "io/module_loader.h"
#include "io/xlsx_module.h"

namespace pna::prep {

namespace {

void* entry(const char* symbol) {
    return module_function(kXlsxModuleFile, symbol, "ワークブックの読み書き");
}

}  // namespace

bool is_xlsx_path(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xlsx";
}

void write_xlsx(const Book& book, const std::filesystem::path& path) {
    using Write = void (*)(const Book*, const std::filesystem::path*);
    reinterpret_cast<Write>(entry(kWriteBookSymbol))(&book, &path);
}

Book read_xlsx(const std::filesystem::path& path) {
    using Read = void (*)(const std::filesystem::path*, Book*);
    Book book;
    reinterpret_cast<Read>(entry(kReadBookSymbol))(&path, &book);
    return book;
}

}  // namespace pna::prep
