#include "xlsx/workbook_reader.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace pna::prep {

namespace {

// The largest sheet of a workbook (rows, columns) and the most cells all its
// sheets may spread over: a data book of the format's 400 nodes uses a few
// thousand; the bound keeps a sheet that names far-away cells from taking
// gigabytes.
constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 16384;
constexpr std::size_t kMaxCells = 4'000'000;

// ---- the package ------------------------------------------------------------

// Every member of the package is within the bound before anything is
// unpacked (the sizes its directory declares, alone and together), and
// unpacks to exactly its declared bytes with the checksum it declares: a
// package that would expand past the bound, or whose bytes changed, is
// refused instead of read.
class Package {
  public:
    Package(const std::string& bytes, const std::string& what) : what_(what) {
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
    ~Package() {
        if (archive_) zip_discard(archive_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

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

    // Every member unpacks whole and matches its checksum, read or not; the
    // bytes are kept for the reader, so no member is unpacked twice.
    void unpack_all() {
        for (zip_int64_t i = 0; i < entries(); ++i) {
            const zip_stat_t st = stat(i);
            members_[member_name(st)] = unpack(i);
        }
    }

    // The bytes of the member `name` (after unpack_all), or nothing when the
    // package has none.
    std::optional<std::string> member(const std::string& name) const {
        const auto it = members_.find(name);
        if (it == members_.end()) return std::nullopt;
        return it->second;
    }

    const std::string& what() const { return what_; }

  private:
    zip_t* archive_ = nullptr;
    std::string what_;
    std::map<std::string, std::string> members_;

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
    std::string unpack(zip_int64_t i) const {
        const zip_stat_t st = stat(i);
        zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(i), 0);
        if (!f) throw damaged(st);
        std::string out(static_cast<std::size_t>(st.size), '\0');
        std::uint64_t got = 0;
        zip_int64_t n = 0;
        char spare = 0;
        while (got < st.size &&
               (n = zip_fread(f, out.data() + got, static_cast<zip_uint64_t>(st.size - got))) > 0)
            got += static_cast<std::uint64_t>(n);
        // Reading on to the end lets the library compare the checksum.
        if (n >= 0) n = zip_fread(f, &spare, 1);
        zip_fclose(f);
        if (n != 0 || got != st.size) throw damaged(st);
        return out;
    }
    static std::string member_name(const zip_stat_t& st) {
        return (st.valid & ZIP_STAT_NAME) && st.name ? std::string(st.name) : std::string("?");
    }
    std::runtime_error damaged(const zip_stat_t& st) const {
        return std::runtime_error(what_ + " の " + member_name(st) +
                                  " が壊れています (展開した内容が検査値と合いません)");
    }
};

// ---- XML parts ----------------------------------------------------------------

// One part of the package, read node by node. Names are compared without
// their namespace prefix, so that transitional and strict workbooks read alike.
class Part {
  public:
    // The reader reads from the part's bytes in place: the part keeps them.
    Part(std::string xml, const std::string& name, const std::string& what)
        : xml_(std::move(xml)), name_(name), what_(what) {
        // No network, no entity substitution, no DTD loading: a part is data.
        reader_ = xmlReaderForMemory(xml_.data(), static_cast<int>(xml_.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!reader_) fail("XML として読めません");
    }
    ~Part() {
        if (reader_) xmlFreeTextReader(reader_);
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // The next node; false at the end of the part.
    bool next() {
        const int r = xmlTextReaderRead(reader_);
        if (r < 0) fail("XML として読めません (壊れています)");
        return r == 1;
    }
    bool at_start(std::string_view local) const {
        return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT && local_name() == local;
    }
    bool at_end(std::string_view local) const {
        return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT &&
               local_name() == local;
    }
    bool empty_element() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
    std::string_view local_name() const {
        const xmlChar* n = xmlTextReaderConstLocalName(reader_);
        return n ? std::string_view(reinterpret_cast<const char*>(n)) : std::string_view();
    }
    // An attribute of the current element by its local name (any namespace),
    // or by its local name within a namespace whose address ends with
    // `ns_suffix`.
    std::optional<std::string> attribute(std::string_view local,
                                         std::string_view ns_suffix = {}) const {
        std::optional<std::string> found;
        if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return found;
        do {
            const xmlChar* n = xmlTextReaderConstLocalName(reader_);
            const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader_);
            const std::string_view name = n ? reinterpret_cast<const char*>(n) : "";
            const std::string_view uri = ns ? reinterpret_cast<const char*>(ns) : "";
            const bool ns_ok = ns_suffix.empty()
                                   ? uri.empty()
                                   : uri.size() >= ns_suffix.size() &&
                                         uri.substr(uri.size() - ns_suffix.size()) == ns_suffix;
            if (name == local && ns_ok) {
                const xmlChar* v = xmlTextReaderConstValue(reader_);
                found = v ? reinterpret_cast<const char*>(v) : "";
                break;
            }
        } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
        xmlTextReaderMoveToElement(reader_);
        return found;
    }
    // The text of the current element, up to its end.
    std::string text() {
        std::string out;
        if (empty_element()) return out;
        const int depth = xmlTextReaderDepth(reader_);
        while (next()) {
            if (is_end(depth)) break;
            if (is_text()) append_value(out);
        }
        return out;
    }
    // The text of a string item (a shared string, or a cell's inline string):
    // its <t> elements, plain or in runs, without the phonetic guide (rPh)
    // that Japanese texts carry.
    std::string string_item() {
        std::string out;
        if (empty_element()) return out;
        const int depth = xmlTextReaderDepth(reader_);
        int phonetic = -1;  // depth of the rPh being passed over
        int in_t = -1;      // depth of the <t> being read
        while (next()) {
            if (is_end(depth)) break;
            const int type = xmlTextReaderNodeType(reader_);
            const int d = xmlTextReaderDepth(reader_);
            if (phonetic >= 0) {
                if (type == XML_READER_TYPE_END_ELEMENT && d == phonetic) phonetic = -1;
                continue;
            }
            if (type == XML_READER_TYPE_ELEMENT && !empty_element()) {
                if (local_name() == "rPh") phonetic = d;
                if (local_name() == "t") in_t = d;
            } else if (type == XML_READER_TYPE_END_ELEMENT && d == in_t) {
                in_t = -1;
            } else if (in_t >= 0 && d == in_t + 1 && is_text()) {
                append_value(out);
            }
        }
        return out;
    }
    int depth() const { return xmlTextReaderDepth(reader_); }

    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(what_ + " の " + name_ + " が " + why);
    }

  private:
    std::string xml_;
    xmlTextReaderPtr reader_ = nullptr;
    std::string name_;
    std::string what_;

    bool is_end(int depth) const {
        return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT &&
               xmlTextReaderDepth(reader_) == depth;
    }
    bool is_text() const {
        const int type = xmlTextReaderNodeType(reader_);
        return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE;
    }
    void append_value(std::string& out) const {
        const xmlChar* v = xmlTextReaderConstValue(reader_);
        if (v) out += reinterpret_cast<const char*>(v);
    }
};

// The folder of a part ("xl/" of "xl/workbook.xml").
std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a member name: absolute ("/xl/...") or relative
// to the source part's folder, with "." and ".." resolved.
std::string resolve(const std::string& from_folder, const std::string& target) {
    std::string joined =
        !target.empty() && target[0] == '/' ? target.substr(1) : from_folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t slash = joined.find('/', start);
        const std::string piece =
            joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

struct Relationship {
    std::string type;  // the last segment of its type address ("worksheet")
    std::string target;
};

// The relationships of `part` (its .rels part), by id.
std::map<std::string, Relationship> relationships_of(const Package& package,
                                                     const std::string& part) {
    const std::string folder = folder_of(part);
    const std::string rels_name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::map<std::string, Relationship> out;
    const std::optional<std::string> xml = package.member(rels_name);
    if (!xml) return out;
    Part p(*xml, rels_name, package.what());
    while (p.next()) {
        if (!p.at_start("Relationship")) continue;
        if (p.attribute("TargetMode").value_or("") == "External") continue;
        const std::string type = p.attribute("Type").value_or("");
        const std::size_t slash = type.rfind('/');
        out[p.attribute("Id").value_or("")] = {
            slash == std::string::npos ? type : type.substr(slash + 1),
            resolve(folder, p.attribute("Target").value_or(""))};
    }
    return out;
}

// ---- cells ------------------------------------------------------------------

// A number as the sheet stores it: the whole text, finite.
std::optional<double> strict_number(const std::string& s) {
    double v = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whether a number format shows a date or a time: the built-in ones by their
// number, the others by their codes outside quoted texts, escapes and
// brackets (whose [h], [m], [s] are elapsed times).
bool is_date_format(int id, const std::string& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    if (code.empty()) return false;
    std::string bare;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') break;  // the first section decides
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string::npos) break;
            const std::string inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty() && std::string("hHmMsS").find(inside[0]) != std::string::npos &&
                inside.find_first_not_of(inside[0]) == std::string::npos)
                bare += inside[0];
            i = close;
        } else {
            bare += c;
        }
    }
    return bare.find_first_of("yYdDhHsSmMeg") != std::string::npos && bare != "General";
}

// The column (from 0) and row (from 0) of a cell address such as "B12".
bool parse_address(const std::string& a, long& row, long& col) {
    std::size_t i = 0;
    col = 0;
    while (i < a.size() && a[i] >= 'A' && a[i] <= 'Z' && col <= kMaxColumns)
        col = col * 26 + (a[i++] - 'A' + 1);
    if (i == 0 || i == a.size()) return false;
    long r = 0;
    const auto [ptr, ec] = std::from_chars(a.data() + i, a.data() + a.size(), r);
    if (ec != std::errc() || ptr != a.data() + a.size() || r < 1) return false;
    row = r - 1;
    col -= 1;
    return true;
}

// ---- the book -----------------------------------------------------------------

class WorkbookReader {
  public:
    explicit WorkbookReader(const Package& package) : package_(package) {}

    Book read() {
        const std::string workbook = workbook_part();
        const auto rels = relationships_of(package_, workbook);
        for (const auto& [id, rel] : rels) {
            if (rel.type == "sharedStrings") read_shared_strings(rel.target);
            if (rel.type == "styles") read_styles(rel.target);
        }
        Book book;
        for (const auto& [name, id] : sheet_list(workbook)) {
            auto it = rels.find(id);
            if (it == rels.end() || it->second.type != "worksheet") continue;
            Sheet sheet;
            sheet.name = name;
            read_sheet(it->second.target, sheet);
            book.sheets.push_back(std::move(sheet));
        }
        return book;
    }

  private:
    const Package& package_;
    std::vector<std::string> strings_;
    std::vector<bool> date_styles_;  // per cell format (the s of a cell)
    std::size_t cells_ = 0;

    std::string must(const std::string& name) const {
        std::optional<std::string> xml = package_.member(name);
        if (!xml)
            throw std::runtime_error(package_.what() + " に " + name +
                                     " がありません (ワークブックではないか、壊れています)");
        return *xml;
    }

    std::string workbook_part() const {
        for (const auto& [id, rel] : relationships_of(package_, ""))
            if (rel.type == "officeDocument") return rel.target;
        return "xl/workbook.xml";
    }

    // The sheets of the workbook in its order: name and relationship id.
    std::vector<std::pair<std::string, std::string>> sheet_list(const std::string& workbook) {
        std::vector<std::pair<std::string, std::string>> out;
        Part p(must(workbook), workbook, package_.what());
        while (p.next())
            if (p.at_start("sheet"))
                out.emplace_back(p.attribute("name").value_or(""),
                                 p.attribute("id", "/relationships").value_or(""));
        return out;
    }

    void read_shared_strings(const std::string& name) {
        const std::optional<std::string> xml = package_.member(name);
        if (!xml) return;
        Part p(*xml, name, package_.what());
        while (p.next())
            if (p.at_start("si")) strings_.push_back(p.string_item());
    }

    void read_styles(const std::string& name) {
        const std::optional<std::string> xml = package_.member(name);
        if (!xml) return;
        std::map<int, std::string> codes;
        std::vector<int> formats;  // the number format of each cell format
        bool in_cell_formats = false;
        {
            Part p(*xml, name, package_.what());
            while (p.next()) {
                if (p.at_start("numFmt")) {
                    const auto id = strict_number(p.attribute("numFmtId").value_or(""));
                    if (id) codes[static_cast<int>(*id)] = p.attribute("formatCode").value_or("");
                } else if (p.at_start("cellXfs")) {
                    in_cell_formats = !p.empty_element();
                } else if (p.at_end("cellXfs")) {
                    in_cell_formats = false;
                } else if (in_cell_formats && p.at_start("xf")) {
                    const auto id = strict_number(p.attribute("numFmtId").value_or("0"));
                    formats.push_back(id ? static_cast<int>(*id) : 0);
                }
            }
        }
        for (int id : formats) {
            auto it = codes.find(id);
            date_styles_.push_back(is_date_format(id, it == codes.end() ? "" : it->second));
        }
    }

    void read_sheet(const std::string& name, Sheet& sheet) {
        Part p(must(name), name, package_.what());
        long row = -1;
        long col = -1;
        while (p.next()) {
            if (p.at_start("row")) {
                const auto r = p.attribute("r");
                const auto n = r ? strict_number(*r) : std::nullopt;
                if (r && (!n || *n < 1 || *n > kMaxRows))
                    p.fail("行番号 \"" + *r + "\" が範囲外です (シート " + sheet.name + ")");
                row = r ? static_cast<long>(*n) - 1 : row + 1;
                col = -1;
            } else if (p.at_start("c")) {
                const auto r = p.attribute("r");
                long at_row = row < 0 ? 0 : row;
                long at_col = col + 1;
                if (r && !parse_address(*r, at_row, at_col))
                    p.fail("セル番地 \"" + *r + "\" を読めません (シート " + sheet.name + ")");
                if (at_row >= kMaxRows || at_col >= kMaxColumns)
                    p.fail("セル番地 \"" + r.value_or("") + "\" が範囲外です (シート " +
                           sheet.name + ")");
                row = at_row;
                col = at_col;
                Cell c = read_cell(p);
                if (c.kind != Cell::Kind::Empty) put(sheet, row, col, std::move(c));
            }
        }
    }

    void put(Sheet& sheet, long row, long col, Cell c) {
        const auto r = static_cast<std::size_t>(row);
        const auto k = static_cast<std::size_t>(col);
        if (sheet.rows.size() <= r) sheet.rows.resize(r + 1);
        Row& cells = sheet.rows[r];
        if (cells.size() <= k) {
            cells_ += k + 1 - cells.size();
            if (cells_ > kMaxCells)
                throw std::runtime_error(package_.what() + " のシート " + sheet.name +
                                         " が大きすぎます (データのブックの範囲を超えるセル番地 " +
                                         std::to_string(row + 1) + " 行 " +
                                         std::to_string(col + 1) + " 列)");
            cells.resize(k + 1);
        }
        cells[k] = std::move(c);
    }

    // One cell, from its start to its end, as what it holds.
    Cell read_cell(Part& p) {
        const std::string type = p.attribute("t").value_or("n");
        const auto style = strict_number(p.attribute("s").value_or("0"));
        std::optional<std::string> value, formula, inline_text;
        if (!p.empty_element()) {
            const int depth = p.depth();
            while (p.next()) {
                if (p.at_end("c") && p.depth() == depth) break;
                if (p.at_start("v"))
                    value = p.text();
                else if (p.at_start("f"))
                    formula = p.text();
                else if (p.at_start("is"))
                    inline_text = p.string_item();
            }
        }
        using K = Cell::Kind;
        if (type == "inlineStr") return inline_text ? Cell::of_text(*inline_text) : Cell{};
        if (!value) {
            if (formula) return Cell::of(K::Formula, "=" + *formula);
            return Cell{};
        }
        if (type == "s") {
            const auto i = strict_number(*value);
            if (!i || *i < 0 || *i >= static_cast<double>(strings_.size()))
                return Cell::of(K::BadNumber, *value);
            return Cell::of_text(strings_[static_cast<std::size_t>(*i)]);
        }
        if (type == "str") return Cell::of_text(*value);
        if (type == "b") return Cell::of(K::Bool, *value == "1" ? "TRUE" : "FALSE");
        if (type == "e") return Cell::of(K::Error, *value);
        if (type == "d") return Cell::of(K::Date, *value);
        const std::optional<double> v = strict_number(*value);
        if (!v) return Cell::of(K::BadNumber, *value);
        if (style && *style >= 0 && *style < static_cast<double>(date_styles_.size()) &&
            date_styles_[static_cast<std::size_t>(*style)])
            return Cell::of(K::Date, *value);
        return Cell::of_number(*v);
    }
};

}  // namespace

Book read_workbook(const std::string& bytes, const std::string& what,
                   std::uint64_t max_unpacked_bytes) {
    Package package(bytes, what);
    package.check_sizes(max_unpacked_bytes);
    package.unpack_all();
    Book book = WorkbookReader(package).read();
    for (Sheet& s : book.sheets)
        for (Row& r : s.rows)
            while (!r.empty() && r.back().empty()) r.pop_back();
    return book;
}

}  // namespace pna::prep
