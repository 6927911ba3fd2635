#include "prep/workbook/xlsx_book.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "io/file_checks.h"
#include "io/module_loader.h"
#include "prep/workbook/xlsx_entries.h"

namespace pna::prep {

bool is_xlsx_path(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xlsx";
}

void write_xlsx(const Book& book, const std::filesystem::path& path) {
    // Written under a unique temporary name, renamed only when complete.
    AtomicFile file(path, true);
    const std::filesystem::path tmp = file.hand_over();
    module_entry(kWriteBook)(&book, &tmp, &path);
    file.commit();
}

Book read_xlsx(const std::filesystem::path& path) {
    // Only a regular file of the data file's size is read, and no member of
    // it unpacks past that bound either.
    const std::string bytes =
        read_regular_file(path, "ワークブック " + path.string(), kMaxDataFileBytes);
    Book book;
    module_entry(kReadBook)(&bytes, &path, kMaxDataFileBytes, &book);
    return book;
}

}  // namespace pna::prep
