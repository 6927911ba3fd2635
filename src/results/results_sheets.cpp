#include "results/results_sheets.h"

#include <cmath>
#include <utility>

namespace pna {

namespace {

using Row = ResultRow;

ResultColumn text(std::string title) {
    return {std::move(title), {}, ResultColumn::kText, false};
}
ResultColumn number(std::string title, std::string unit, int decimals, bool grouped = false) {
    return {std::move(title), std::move(unit), decimals, grouped};
}

ResultCell opt(const std::optional<double>& v) {
    return v ? ResultCell(*v) : ResultCell();
}

// The row made afresh for the next item: emptied (its room kept), starting
// with the case number and name.
void start_row(Row& row, const CaseResults& c) {
    row.clear();
    row.emplace_back(static_cast<double>(c.case_no));
    row.emplace_back(c.case_name);
}

std::vector<ResultColumn> with_case(std::vector<ResultColumn> rest) {
    std::vector<ResultColumn> cols{number("ケース", "", 0), text("ケース名")};
    cols.insert(cols.end(), rest.begin(), rest.end());
    return cols;
}

ResultSheet node_sheet(const Results& r) {
    ResultSheet s{"節点",
                  with_case({text("節点名"), number("動水頭", "m", 3), number("地盤高", "m", 3),
                             number("有効水頭", "m", 3), number("静水圧", "m", 3)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const NodeResult& n : c.nodes) {
                start_row(row, c);
                row.insert(row.end(), {n.name, n.grade, n.ground, n.effective, n.static_head});
                write(row);
            }
    };
    return s;
}

ResultSheet pipe_sheet(const Results& r) {
    ResultSheet s{
        "管路",
        with_case(
            {number("区間", "", 0), text("始点"), text("終点"), number("呼び径", "mm", 0, true),
             number("流速係数", "C", 0), number("管路長", "m", 0, true), number("流量", "L/s", 3),
             number("流速", "m/s", 3), number("動水勾配", "0/00", 3), number("損失水頭", "m", 3)}),
        {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const PipeResult& p : c.pipes) {
                start_row(row, c);
                row.insert(row.end(),
                           {static_cast<double>(p.section), p.from, p.to, p.diameter, opt(p.c),
                            p.length, p.flow, p.velocity, p.gradient, p.head_loss});
                write(row);
            }
    };
    return s;
}

// A row per node line of the listing: the start node of a route (position 0)
// and then every position with its pipe or device and its end node.
ResultSheet route_sheet(const Results& r) {
    ResultSheet s{"路線",
                  with_case({number("管網NO", "", 0),
                             text("種別"),
                             number("位置", "", 0),
                             number("区間", "", 0),
                             text("始点"),
                             text("終点"),
                             text("管種"),
                             number("口径", "mm", 0),
                             number("延長", "m", 0),
                             number("係数", "C", 0),
                             number("流量", "L/s", 3),
                             number("流速", "m/s", 3),
                             number("勾配", "0/00", 3),
                             number("損失", "m", 3),
                             number("逓加損失", "m", 3),
                             text("装置"),
                             number("装置水頭", "m", ResultColumn::kGeneral),
                             text("節点"),
                             number("動水位", "m", 3),
                             number("地盤高", "m", 3),
                             number("静水頭", "m", 3),
                             number("有効水頭", "m", 3)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const RouteResult& route : c.routes) {
                const std::string kind = route.open ? "開路線" : "閉管網";
                start_row(row, c);
                row.insert(row.end(), {static_cast<double>(route.number),
                                       kind,
                                       0.0,
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       {},
                                       route.start_name,
                                       route.start.grade,
                                       route.start.ground,
                                       route.start.static_head,
                                       route.start.effective});
                write(row);
                int k = 0;
                for (const RoutePosition& p : route.positions) {
                    start_row(row, c);
                    row.insert(row.end(),
                               {static_cast<double>(route.number), kind, static_cast<double>(++k),
                                static_cast<double>(p.section), p.from, p.to});
                    if (p.device) {
                        row.insert(row.end(), {p.type,
                                               {},
                                               {},
                                               {},
                                               {},
                                               {},
                                               {},
                                               {},
                                               {},
                                               p.device_label,
                                               p.device_change});
                    } else {
                        row.insert(row.end(), {p.type,
                                               p.diameter,
                                               p.length,
                                               opt(p.c),
                                               p.flow,
                                               p.velocity,
                                               p.gradient,
                                               p.head_loss,
                                               p.cum_loss,
                                               {},
                                               {}});
                    }
                    row.insert(row.end(), {p.to, p.end.grade, p.end.ground, p.end.static_head,
                                           p.end.effective});
                    write(row);
                }
            }
    };
    return s;
}

ResultSheet supply_sheet(const Results& r) {
    ResultSheet s{"給水量調書",
                  with_case({text("始点"), text("終点"), number("給水人口", "人", 2, true),
                             number("日最大", "m3/D", 2, true), number("時間比", "", 2, true),
                             number("給水量", "m3/D", 2, true), number("消火栓", "m3/D", 2, true),
                             number("雑水量", "m3/D", 2, true), number("合計", "m3/D", 2, true),
                             number("合計", "L/s", 3, true)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const SupplyResult& x : c.supply) {
                start_row(row, c);
                row.insert(row.end(), {x.from, x.to, x.population, x.daily_max, x.peak_ratio,
                                       x.supply, x.hydrant, x.misc, x.total, x.total_ls});
                write(row);
            }
    };
    return s;
}

// Tables 1) and 2) of the statement: a row for the supply of the population,
// one for the hydrants, one per kind of miscellaneous supply, and the total.
ResultSheet design_supply_sheet(const Results& r) {
    ResultSheet s{"設計給水量",
                  with_case({text("区分"), number("単位水量", "L/D", 0, true),
                             number("現況", "人", 0, true), number("将来", "人", 0, true),
                             number("人口・数量", "", 0, true), number("給水量", "m3/D", 3, true)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        auto add = [&](const CaseResults& c, std::initializer_list<ResultCell> rest) {
            start_row(row, c);
            row.insert(row.end(), rest);
            write(row);
        };
        for (const CaseResults& c : r.cases) {
            if (!c.supply_design) continue;
            const SupplyDesign& x = *c.supply_design;
            add(c, {std::string("給水量"), x.unit_supply, x.present, x.future, x.population,
                    x.supply});
            add(c, {std::string("消火栓"), {}, {}, {}, {}, x.hydrant});
            for (const SupplyKind& k : x.kinds) add(c, {k.name, k.unit, {}, {}, k.count, k.supply});
            add(c, {std::string("合計"), {}, {}, {}, {}, x.total});
        }
    };
    return s;
}

ResultSheet days_sheet(const Results& r) {
    ResultSheet s{"日数別給水量一覧表",
                  with_case({text("節点"), number("面積", "m2", 0, true), text("土壌"),
                             number("水深", "mm", 0), number("給水量", "L/s", 3),
                             number("雑給水", "L/s", 3), number("合計", "L/s", 3)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const DaysResult& x : c.days) {
                start_row(row, c);
                row.insert(row.end(), {x.node, x.area, x.soil, x.depth, x.supply, x.misc, x.total});
                write(row);
            }
    };
    return s;
}

ResultSheet study_sheet(const Results& r) {
    ResultSheet s{"口径検討",
                  with_case({number("区間", "", 0), text("始点"), text("終点"),
                             number("口径", "mm", 0), number("水頭", "m", 2)}),
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        Row row;
        for (const CaseResults& c : r.cases)
            for (const StudyResult& x : c.study) {
                start_row(row, c);
                row.insert(row.end(),
                           {static_cast<double>(x.section), x.from, x.to, x.diameter, x.head});
                write(row);
            }
    };
    return s;
}

// The detail rows, then the total on a row of its own.
ResultSheet cost_sheet(const Results& r) {
    ResultSheet s{"概算工事費",
                  {text("管種"), number("呼び径", "mm", 0), number("管路長", "m", 0, true),
                   number("単価", "円/m", 0, true), number("金額", "円", 0, true)},
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        if (!r.cost) return;
        for (const CostItem& x : r.cost->rows)
            write({x.type, x.diameter, x.length, x.price, x.amount});
        write({std::string("工事費（概算金額）"), {}, {}, {}, r.cost->total});
    };
    return s;
}

ResultSheet check_sheet(const PressureCheck& k) {
    ResultSheet s{"水圧照査",
                  with_case({text("対象"), number("区間", "", 0), text("節点・始点"), text("終点"),
                             text("照査項目"), number("値", "", 3), text("単位"),
                             number("値", "MPa", 3), number("下限", "", 3), number("上限", "", 3),
                             number("基準", "MPa", ResultColumn::kGeneral), text("判定"),
                             number("余裕", "", 3)}),
                  {}};
    s.rows = [&k](const ResultRowWriter& write) {
        const PressureLimits& l = k.limits;
        auto verdict = [](bool ok) { return std::string(ok ? "可" : "不可"); };
        // The source is where the water enters the network, not a point of
        // supply: its heads are listed without a verdict.
        // One row per node and check: the head against its lower or upper limit.
        auto node_row = [&](const NodeCheck& n, const char* item, double head, ResultCell lower,
                            ResultCell upper, double limit_pressure, bool ok, double margin) {
            write({static_cast<double>(n.case_no),
                   n.case_name,
                   std::string("節点"),
                   {},
                   n.node,
                   {},
                   std::string(item),
                   head,
                   std::string("m"),
                   as_printed(head_to_pressure(head), 3),
                   std::move(lower),
                   std::move(upper),
                   limit_pressure,
                   n.source ? ResultCell(std::string("対象外 (水源)")) : ResultCell(verdict(ok)),
                   n.source ? ResultCell() : ResultCell(margin)});
        };
        for (const NodeCheck& n : k.nodes) {
            node_row(n, "最小動水圧 (有効水頭)", n.effective, k.min_head, {}, l.min_pressure,
                     n.min_ok, n.min_margin);
            node_row(n, "最大静水圧 (静水頭)", n.static_head, {}, k.max_head, l.max_pressure,
                     n.max_ok, n.max_margin);
        }
        for (const PipeCheck& p : k.pipes)
            write({static_cast<double>(p.case_no),
                   p.case_name,
                   std::string("管路"),
                   static_cast<double>(p.section),
                   p.from,
                   p.to,
                   std::string("流速"),
                   p.velocity,
                   std::string("m/s"),
                   {},
                   l.min_velocity,
                   l.max_velocity,
                   {},
                   verdict(p.ok),
                   p.margin});
    };
    return s;
}

}  // namespace

std::vector<ResultSheet> results_sheets(const Results& results, const PressureCheck* check) {
    std::vector<ResultSheet> sheets;
    sheets.push_back(node_sheet(results));
    sheets.push_back(pipe_sheet(results));
    sheets.push_back(route_sheet(results));
    sheets.push_back(design_supply_sheet(results));
    sheets.push_back(supply_sheet(results));
    sheets.push_back(days_sheet(results));
    sheets.push_back(study_sheet(results));
    sheets.push_back(cost_sheet(results));
    if (check) sheets.push_back(check_sheet(*check));
    return sheets;
}

std::vector<ResultRow> sheet_rows(const ResultSheet& sheet) {
    std::vector<ResultRow> rows;
    sheet.rows([&rows](const ResultRow& row) { rows.push_back(row); });
    return rows;
}

}  // namespace pna
