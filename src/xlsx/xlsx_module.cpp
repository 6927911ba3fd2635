// xlsx in and out. libxlsxwriter writes the sheets with bold table titles and
// headings and text cells for every text column (so a node named 1 stays a
// name); liborcus parses the package and hands each cell to the receiver
// below, which keeps only values: numbers, texts, booleans as 1 or 0, and the
// cached result of a formula.
#include "xlsx/xlsx_module.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <orcus/exception.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/workbook/workbook.h"

namespace pna {

// Why libxlsxwriter could not write, in the words of this program; the cause
// of a failed system call rides along where the library left it in errno.
std::string lxw_cause(lxw_error e) {
    const int err = errno;
    const std::string system = err ? std::string("、") + std::strerror(err) : std::string();
    switch (e) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "メモリが足りません";
        case LXW_ERROR_CREATING_XLSX_FILE:
            return "ファイルを作れません" + system;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "作業用の一時ファイルを使えません" + system;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return "ファイルに書き込めません (ディスクの空きや権限を確かめてください)" + system;
        case LXW_ERROR_SHEETNAME_ALREADY_USED:
            return "同じ名前のシートが二つあります";
        case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
            return "シート名に使えない名前です";
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
            return "セルの文字列が長すぎます";
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return "表が大きすぎます (行か列がシートに収まりません)";
        default:
            return "ワークブックの書き出しに失敗しました (エラー番号 " +
                   std::to_string(static_cast<int>(e)) + ")";
    }
}

}  // namespace pna

namespace pna::prep {

namespace {

namespace ss = orcus::spreadsheet;

// The cells of one sheet as they arrive.
class SheetReceiver : public ss::iface::import_sheet {
  public:
    SheetReceiver(Sheet& sheet, const std::vector<std::string>& strings)
        : sheet_(sheet), strings_(strings), formula_(*this) {}

    void put(ss::row_t row, ss::col_t col, Cell c) {
        if (row < 0 || col < 0) return;
        auto& rows = sheet_.rows;
        if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
        Row& r = rows[static_cast<size_t>(row)];
        if (r.size() <= static_cast<size_t>(col)) r.resize(static_cast<size_t>(col) + 1);
        r[static_cast<size_t>(col)] = std::move(c);
    }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        put(row, col, Cell::of_text(std::string(s)));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t i) override {
        put(row, col, i < strings_.size() ? Cell::of_text(strings_[i]) : Cell{});
    }
    void set_value(ss::row_t row, ss::col_t col, double v) override {
        put(row, col, Cell::of_number(v));
    }
    void set_bool(ss::row_t row, ss::col_t col, bool v) override {
        put(row, col, Cell::of_number(v ? 1 : 0));
    }
    void set_date_time(ss::row_t row, ss::col_t col, int, int, int, int, int, double) override {
        put(row, col, Cell::of_text("(日付)"));
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t n) override {
        if (row < 0 || static_cast<size_t>(row) >= sheet_.rows.size()) return;
        const Row& r = sheet_.rows[static_cast<size_t>(row)];
        if (col < 0 || static_cast<size_t>(col) >= r.size()) return;
        Cell c = r[static_cast<size_t>(col)];
        for (ss::row_t k = 1; k <= n; ++k) put(row + k, col, c);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
    ss::iface::import_formula* get_formula() override { return &formula_; }

  private:
    // A formula cell: only its cached result is kept.
    class Formula : public ss::iface::import_formula {
      public:
        explicit Formula(SheetReceiver& sheet) : sheet_(sheet) {}
        void set_position(ss::row_t row, ss::col_t col) override {
            row_ = row;
            col_ = col;
            result_ = {};
        }
        void set_formula(ss::formula_grammar_t, std::string_view) override {}
        void set_shared_formula_index(size_t) override {}
        void set_result_string(std::string_view v) override {
            result_ = Cell::of_text(std::string(v));
        }
        void set_result_value(double v) override { result_ = Cell::of_number(v); }
        void set_result_bool(bool v) override { result_ = Cell::of_number(v ? 1 : 0); }
        void set_result_empty() override { result_ = {}; }
        void commit() override { sheet_.put(row_, col_, result_); }

      private:
        SheetReceiver& sheet_;
        ss::row_t row_ = -1;
        ss::col_t col_ = -1;
        Cell result_;
    };

    Sheet& sheet_;
    const std::vector<std::string>& strings_;
    Formula formula_;
};

class SharedStrings : public ss::iface::import_shared_strings {
  public:
    std::vector<std::string> strings;

    size_t append(std::string_view s) override {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override {
        auto it = std::find(strings.begin(), strings.end(), s);
        if (it != strings.end()) return static_cast<size_t>(it - strings.begin());
        return append(s);
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments_ += s; }
    size_t commit_segments() override {
        size_t i = append(segments_);
        segments_.clear();
        return i;
    }

  private:
    std::string segments_;
};

// Cell addresses of the sheet XML ("B12", "$B$12", "A1:C3"), which the
// parser asks its client to resolve.
class A1Resolver : public ss::iface::import_reference_resolver {
  public:
    ss::src_address_t resolve_address(std::string_view a) override {
        ss::src_address_t r{0, 0, 0};
        size_t p = 0;
        auto skip_dollar = [&] {
            if (p < a.size() && a[p] == '$') ++p;
        };
        skip_dollar();
        const size_t letters = p;
        long col = 0, row = 0;
        while (p < a.size() && a[p] >= 'A' && a[p] <= 'Z' && col < 20000)
            col = col * 26 + (a[p++] - 'A' + 1);
        skip_dollar();
        const size_t digits = p;
        while (p < a.size() && a[p] >= '0' && a[p] <= '9' && row < 2000000)
            row = row * 10 + (a[p++] - '0');
        if (p == letters || p != a.size() || digits == letters || digits == p || col == 0 ||
            row == 0)
            throw orcus::invalid_arg_error("not a cell address");
        r.row = static_cast<ss::row_t>(row - 1);
        r.column = static_cast<ss::col_t>(col - 1);
        return r;
    }
    ss::src_range_t resolve_range(std::string_view range) override {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            ss::src_address_t a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class BookReceiver : public ss::iface::import_factory {
  public:
    ss::iface::import_reference_resolver* get_reference_resolver(
        ss::formula_ref_context_t) override {
        return &resolver_;
    }
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings_; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
        // A deque: the receivers keep references to their sheets.
        sheets_.push_back({std::string(name), {}});
        receivers_.push_back(std::make_unique<SheetReceiver>(sheets_.back(), strings_.strings));
        return receivers_.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        for (size_t i = 0; i < sheets_.size(); ++i)
            if (sheets_[i].name == name) return receivers_[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t i) override {
        return i >= 0 && static_cast<size_t>(i) < receivers_.size()
                   ? receivers_[static_cast<size_t>(i)].get()
                   : nullptr;
    }
    void finalize() override {}

    Book take() {
        Book book;
        for (Sheet& s : sheets_) book.sheets.push_back(std::move(s));
        return book;
    }

  private:
    A1Resolver resolver_;
    SharedStrings strings_;
    std::deque<Sheet> sheets_;
    std::vector<std::unique_ptr<SheetReceiver>> receivers_;
};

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

// Every member of the package is within the bound before anything is
// unpacked (the sizes its directory declares, alone and together), and
// unpacks to exactly its declared bytes with the checksum it declares: a
// package that would expand past the bound, or whose bytes changed, is
// refused instead of read.
class PackageCheck {
  public:
    PackageCheck(const std::string& bytes, const std::string& what) : what_(what) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (source && !archive_) zip_source_free(source);
        zip_error_fini(&error);
        if (!archive_)
            throw std::runtime_error(what_ +
                                     " はワークブック (xlsx) として読めません (zip "
                                     "形式ではないか、壊れています)");
    }
    ~PackageCheck() {
        if (archive_) zip_discard(archive_);
    }
    PackageCheck(const PackageCheck&) = delete;
    PackageCheck& operator=(const PackageCheck&) = delete;

    void check_sizes(std::uint64_t max_bytes) const {
        std::uint64_t total = 0;
        for (zip_int64_t i = 0; i < entries(); ++i) {
            const zip_stat_t st = stat(i);
            total += st.size;
            if (st.size > max_bytes || total > max_bytes)
                throw std::runtime_error(what_ + " は展開すると大きすぎます (" + member_name(st) +
                                         " まで " + std::to_string(total) + " バイト、上限 " +
                                         std::to_string(max_bytes) + " バイト)");
        }
    }

    void check_contents() const {
        std::vector<char> buf(1 << 16);
        for (zip_int64_t i = 0; i < entries(); ++i) {
            const zip_stat_t st = stat(i);
            zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
            if (!f) throw damaged(st);
            zip_int64_t n = 0;
            std::uint64_t got = 0;
            while ((n = zip_fread(f, buf.data(), buf.size())) > 0)
                got += static_cast<std::uint64_t>(n);
            zip_fclose(f);
            if (n < 0 || got != st.size) throw damaged(st);
        }
    }

  private:
    zip_t* archive_ = nullptr;
    std::string what_;

    zip_int64_t entries() const { return zip_get_num_entries(archive_, 0); }
    zip_stat_t stat(zip_int64_t i) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            throw std::runtime_error(what_ + " の " + std::to_string(i + 1) +
                                     " 番目の部分を読めません (壊れています)");
        return st;
    }
    static std::string member_name(const zip_stat_t& st) {
        return (st.valid & ZIP_STAT_NAME) && st.name ? std::string(st.name) : std::string("?");
    }
    std::runtime_error damaged(const zip_stat_t& st) const {
        return std::runtime_error(what_ + " の " + member_name(st) +
                                  " が壊れています (展開した内容が検査値と合いません)");
    }
};

Book read_book(const std::string& bytes, const std::filesystem::path& path,
               std::uint64_t max_unpacked_bytes) {
    const std::string what = "ワークブック " + path.string();
    {
        const PackageCheck package(bytes, what);
        package.check_sizes(max_unpacked_bytes);
        package.check_contents();
    }
    BookReceiver receiver;
    orcus::orcus_xlsx reader(&receiver);
    try {
        reader.read_stream(std::string_view(bytes));
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + " をワークブックとして読めません (" + e.what() +
                                 ")");
    }
    Book book = receiver.take();
    for (Sheet& s : book.sheets)
        for (Row& r : s.rows)
            while (!r.empty() && r.back().empty()) r.pop_back();
    return book;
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
