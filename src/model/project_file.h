// What a data file says, as typed structs, and the one function that writes
// them as a data file. Every number keeps the text it was written as beside
// its value: a project read and written back unchanged keeps its bytes, and a
// field that is not a number reaches the reader (and its warning) unchanged.
// Text items hold the field as written (quoted when it holds a comma).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "model/project_kind.h"

namespace pna {

// A number of the data file with the text it was written as; without a text
// the value is written in its shortest form.
template <class T>
struct Written {
    T value{};
    std::string text;

    Written() = default;
    Written(T v) : value(v) {}  // NOLINT: a plain number is a value written as itself
    Written(T v, std::string t) : value(v), text(std::move(t)) {}
    operator T() const { return value; }  // NOLINT
    Written& operator=(T v) {
        value = v;
        text.clear();
        return *this;
    }
    Written& operator+=(T v) { return *this = static_cast<T>(value + v); }
    Written& operator-=(T v) { return *this = static_cast<T>(value - v); }
    // The field as the file holds it.
    std::string field() const;
};
template <>
std::string Written<float>::field() const;
template <>
std::string Written<int>::field() const;
using WrittenReal = Written<float>;
using WrittenInt = Written<int>;

struct NetRecord {
    std::string node;
    std::array<std::string, 3> succ{};
    std::array<WrittenReal, 3> diam{};    // mm; 1 = to be sized
    std::array<WrittenReal, 3> length{};  // m
    std::array<WrittenReal, 3> type{};    // type number, 0 = by diameter
    WrittenReal in_count = 0;
    WrittenReal out_count = 0;
};

struct NodeData {
    std::string name;
    WrittenReal present = 0;  // persons (water supply) or area m2 (agricultural)
    WrittenReal future = 0;
    WrittenReal hydrant = 0;  // m3/day
    WrittenReal gh = 0;       // m
    WrittenReal days = 0;     // fire case / puddling day as written
    WrittenReal soil = 0;
    std::vector<WrittenReal> case_flow;  // L/s for cases 1..case count (given flows)
    std::vector<WrittenReal> misc_qty;   // units per kind
};

struct Project {
    // A free-text line at the head of the file (none when empty).
    std::string title;
    // control record 1
    WrittenInt project_kind = 1;
    WrittenInt flow_mode = 1;
    WrittenInt diameter_mode = 1;
    WrittenReal sizing_min_diam = 0;  // mm
    WrittenReal min_diam = 0;         // mm
    WrittenInt progress_detail = 0;
    WrittenInt print_selection = 5;
    WrittenInt statement_flag = 0;
    WrittenInt check_flag = 0;
    std::string piping_code = "0";
    WrittenInt output_dest = 1;
    // control record 2
    WrittenReal closure_tol = 0.001f;
    WrittenReal high_water_level = 60;
    WrittenReal low_water_level = 55;
    WrittenInt case_count = 1;  // as written: rotation days for agricultural projects
    // water supply
    WrittenInt unit_supply = 300;
    WrittenReal max_peak_ratio = 1.5f;
    std::vector<std::pair<WrittenReal, WrittenReal>> peak_table;  // (persons, ratio)
    // agricultural
    WrittenReal sprinkling_factor = 1;
    WrittenInt pipe_water_flag = 0;
    std::vector<std::string> soil_names;
    std::vector<WrittenReal> puddling_depth, management_depth, ordinary_depth;  // mm/day
    std::vector<std::pair<std::string, std::vector<WrittenReal>>> secondary;  // node, L/s per case
    // pipe catalogue
    std::vector<std::string> type_names;
    std::vector<WrittenReal> type_c, type_dmin, type_dmax;
    std::vector<std::vector<WrittenReal>> prices;  // per size: diameter, then a price per type 0..n
    std::vector<WrittenReal> band_min, band_max, prov_diam, prov_gradient;
    // network
    std::string name = "GRID";
    std::vector<std::string> case_names;  // filled with defaults when short
    std::vector<NetRecord> records;
    std::vector<std::vector<std::string>> loops;  // node names, closed loops repeat the first
    std::vector<NodeData> nodes;
    std::vector<std::pair<std::string, WrittenReal>> misc_kinds;  // name, L/day per unit
    std::vector<std::pair<std::string, WrittenReal>> adjust;      // node, setting m

    // Calculation cases: an agricultural project has its ordinary period first.
    ProjectKind kind() const { return project_kind_of(project_kind); }
    int cases() const { return case_count.value + (kind() == ProjectKind::Agricultural ? 1 : 0); }
    // The name of case c (from 1): as given, or the default of the kind.
    std::string case_name(int c) const;
    // Whether the network records carry pipe type columns.
    bool records_have_types() const;
};

// A text item as a field of the file: in double quotes when it holds a comma
// or begins or ends with a blank, which the reader keeps only inside quotes.
std::string text_field(const std::string& text);

// The project as a data file text in reading order, with lines ending in line_end.
std::string write_project_file(const Project& p, const std::string& line_end = "\n");

}  // namespace pna
