// The results of a run as values: per case the node and pipe tables, the open
// routes and closed loops in listing order, the supply statement or the days
// table, the diameter study, and the construction cost. Filled by the report
// stages from the values they print, only when the run keeps results
// (Run::keep_results). Every number is held as the report prints it: rounded
// to the decimals of its report mask (the `decimals` named beside it).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pna {

// The value rounded as a report mask with that many decimals prints it: from
// its shortest decimal form at its own precision, halves away from zero.
double as_printed(float value, int decimals);
double as_printed(double value, int decimals);

// One row of the node table (［節 点 デ - タ］), 3 decimals each, m.
struct NodeResult {
    std::string name;
    bool source = false;     // the source node, where the grade walk starts
    double grade = 0;        // 動水頭
    double ground = 0;       // 地盤高
    double effective = 0;    // 有効水頭
    double static_head = 0;  // 静水圧 (static level above ground)
};

// One row of the pipe table (［管 路 デ - タ］): the first loop position that
// carries the section.
struct PipeResult {
    int section = 0;
    std::string from, to;
    double diameter = 0;      // mm, 0 decimals
    std::optional<double> c;  // 0 decimals; none for a small water-supply pipe
    double length = 0;        // m, 0 decimals
    double flow = 0;          // L/s, signed, 3 decimals
    double velocity = 0;      // m/s, 3 decimals
    double gradient = 0;      // per mille, signed, 3 decimals
    double head_loss = 0;     // m, signed, 3 decimals
};

// A node line of the route listing, 3 decimals each, m.
struct RouteNode {
    double grade = 0;        // 動水位
    double ground = 0;       // 地盤高
    double static_head = 0;  // 静水頭
    double effective = 0;    // 有効水頭
};

// One position of a route: its pipe (or the device that replaces the pipe line)
// and the line of its end node.
struct RoutePosition {
    int section = 0;
    std::string from, to;
    std::string type;  // pipe type name, empty in the untyped layout
    bool device = false;
    std::string device_label;  // "ブ-スタ-ポンプ" or "減圧弁" (trimmed) for a device
    double device_change = 0;  // m, head change of the device (negative for a valve), as printed
    // Pipe values (not for a device):
    double diameter = 0;      // mm, 0 decimals
    double length = 0;        // m, 0 decimals
    std::optional<double> c;  // 0 decimals; none for a small water-supply pipe
    double flow = 0;          // L/s, signed, 3 decimals
    double velocity = 0;      // m/s, 3 decimals
    double gradient = 0;      // per mille, absolute, 3 decimals
    double head_loss = 0;     // m, signed, 3 decimals
    double cum_loss = 0;      // m, cumulative from the source, 3 decimals
    RouteNode end;
};

// An open route or a closed loop of the loop list, in listing order.
struct RouteResult {
    int number = 0;  // 管網 NO
    bool open = false;
    std::string start_name;
    RouteNode start;
    std::vector<RoutePosition> positions;
};

// One row of the section table of the supply statement (給水量調書).
struct SupplyResult {
    std::string from, to;
    double population = 0;  // persons, 2 decimals
    double daily_max = 0;   // m3/day, 2 decimals
    double peak_ratio = 0;  // 2 decimals
    double supply = 0;      // m3/day, 2 decimals
    double hydrant = 0;     // m3/day, 2 decimals (blank in the report when 0)
    double misc = 0;        // m3/day, 2 decimals (blank in the report when 0)
    double total = 0;       // m3/day, 2 decimals
    double total_ls = 0;    // L/s, 3 decimals
};

// A kind of miscellaneous supply in tables 1) and 2) of the supply statement.
struct SupplyKind {
    std::string name;
    double unit = 0;    // L/day per unit, 0 decimals
    double count = 0;   // units in the network, 0 decimals
    double supply = 0;  // m3/day, 2 decimals
};

// Tables 1) unit supplies and 2) design supply of the supply statement.
struct SupplyDesign {
    double unit_supply = 0;  // L per person per day, 0 decimals
    double hydrant = 0;      // m3/day of the hydrants that flow in the case, 0 decimals
    double present = 0;      // persons, 0 decimals
    double future = 0;       // persons, 0 decimals
    double population = 0;   // persons, 0 decimals
    double supply = 0;       // m3/day, 3 decimals
    std::vector<SupplyKind> kinds;
    double total = 0;  // m3/day, supply + hydrant + every kind, 3 decimals
};

// One node of the supply by days table (日数別給水量一覧表).
struct DaysResult {
    std::string node;
    double area = 0;  // m2, 0 decimals
    std::string soil;
    double depth = 0;   // mm/day, 0 decimals
    double supply = 0;  // L/s, 3 decimals
    double misc = 0;    // L/s, 3 decimals
    double total = 0;   // L/s, 3 decimals
};

// One section of the diameter study (口径検討) of the sizing pass.
struct StudyResult {
    int section = 0;
    std::string from, to;
    double diameter = 0;  // mm, 0 decimals
    double head = 0;      // m, effective head at the downstream node, 2 decimals
};

// One detail row of the construction cost (概算工事費).
struct CostItem {
    std::string type;     // empty without pipe types
    double diameter = 0;  // mm, 0 decimals
    double length = 0;    // m, 0 decimals
    double price = 0;     // yen/m, 0 decimals
    double amount = 0;    // yen, 0 decimals
};

struct CostResult {
    int case_no = 1;   // the case that prices the pipes
    double total = 0;  // yen, 0 decimals
    std::vector<CostItem> rows;
};

struct CaseResults {
    int case_no = 0;
    std::string case_name;
    // Fire hydrants flow in this case (a fire case of a water-supply project
    // whose nodes draw hydrant water); set with mark_hydrant_cases.
    bool hydrant_flow = false;
    std::vector<NodeResult> nodes;
    std::vector<PipeResult> pipes;
    std::vector<RouteResult> routes;
    std::optional<SupplyDesign> supply_design;
    std::vector<SupplyResult> supply;
    std::vector<DaysResult> days;
    std::vector<StudyResult> study;  // sizing pass
};

struct Results {
    int project_kind = 0;  // 1 water supply, 2 agricultural
    std::string project_name;
    std::vector<CaseResults> cases;  // in the order the run computes them (highest first)
    std::optional<CostResult> cost;  // of the last pass that priced the pipes

    // The results of a case, added in run order when it is first met.
    CaseResults& case_results(int case_no, const std::string& case_name);
    const CaseResults* find_case(int case_no) const;
    // The cases by number, 1 first (the order of the drawing and the tables).
    std::vector<const CaseResults*> in_case_order() const;
};

}  // namespace pna
