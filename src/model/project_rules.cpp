/*
 * Implements the project rules as small functions over the control, network and catalogue data.
 * The int overloads map the control item through project_kind_of, so any item other than 1 or 2
 * behaves as Unknown. The catalogue lookups scan rows 1..count and return 0 when nothing matches,
 * so callers must read 0 as none. The demand helpers round half up through round_half_up, so the
 * data-file tools and the calculation reach the same figures.
 */
#include "model/project_rules.h"

#include <cmath>

#include "io/format.h"

namespace pna {

bool records_have_type_columns(int project_kind, int pipe_type_count) {
    return records_have_type_columns(project_kind_of(project_kind), pipe_type_count);
}

bool records_have_type_columns(ProjectKind kind, int pipe_type_count) {
    // Only water supply with zero pipe types drops the columns; an Unknown kind keeps them, as
    // agricultural does.
    return !(kind == ProjectKind::WaterSupply && pipe_type_count == 0);
}

bool records_have_type_columns(const ControlData& c) {
    return records_have_type_columns(c.project_kind, c.pipe_type_count);
}

bool is_small_water_pipe(int project_kind, float diameter_m) {
    return project_kind_of(project_kind) == ProjectKind::WaterSupply && diameter_m <= 0.055f;
}

float metres_from_mm(float mm) {
    // Divides once in double and narrows once, so every caller converting the same mm gets
    // bit-identical metres.
    return static_cast<float>(static_cast<double>(mm) / 1000.0);
}

int unit_price_row(const PipeCatalogue& cat, int sizes, float diameter_mm) {
    // The tolerance is relative to the row's diameter: 254.00002 is off by 2e-5, well within
    // 0.0254, so it matches row 254.
    for (int k = 1; k <= sizes; ++k)
        if (std::fabs(diameter_mm - cat.size_diam(k)) <= 1e-4f * std::fabs(cat.size_diam(k)))
            return k;
    // 0 is never a row, so it means no price for the diameter.
    return 0;
}

int pipe_type_by_number(float no, int types) {
    // The negated test turns away NaN as well as zero and negatives.
    if (!(no > 0)) return 0;
    // Only an exact whole number matches: 2.5 or 2.0001 gives 0.
    for (int t = 1; t <= types; ++t)
        if (no == static_cast<float>(t)) return t;
    return 0;
}

int pipe_type_for_diameter(const PipeCatalogue& cat, int types, float diameter_m) {
    // Bands are half-open and scanned in order, so a diameter equal to a type's dmax falls to a
    // later band. Where bands overlap, the lower-numbered type wins.
    for (int t = 1; t <= types; ++t)
        if (metres_from_mm(cat.type_dmin(t)) <= diameter_m &&
            diameter_m < metres_from_mm(cat.type_dmax(t)))
            return t;
    return 0;
}

float default_pipe_c(int project_kind, const PipeCatalogue& cat) {
    return pipe_type_c(project_kind, cat, 1);
}

float pipe_type_c(int project_kind, const PipeCatalogue& cat, int t) {
    // Only Agricultural reads the catalogue; water supply and Unknown both take kWaterSupplyC.
    return project_kind_of(project_kind) == ProjectKind::Agricultural ? cat.type_c(t)
                                                                      : kWaterSupplyC;
}

bool is_large_agricultural_pvc(int project_kind, const std::string& type_name, float diameter_m) {
    // The type name must equal "PVC" exactly, with no padding or change of case.
    return project_kind_of(project_kind) == ProjectKind::Agricultural && type_name == "PVC" &&
           diameter_m >= 0.175f;
}

double depth_flow_hundredths(float depth, float area, float sprinkling_factor) {
    // Depth (mm/day) times area (m2) is L/day. For example, depth 10, area 8640 and factor 1 give
    // 86400 / 86400 = 1 L/s, times 100, which is 100 hundredths.
    return round_half_up(static_cast<double>(depth) * area / 86400.0 / sprinkling_factor * 100.0);
}

// Scaled from the count in one division each: hundredths / 100000 and not
// hundredths / 100 / 1000, which may differ in the last bit.
double depth_flow_lps(float depth, float area, float sprinkling_factor) {
    return depth_flow_hundredths(depth, area, sprinkling_factor) / 100.0;
}

double depth_flow_m3s(float depth, float area, float sprinkling_factor) {
    // 100000 is 100 hundredths per L/s times 1000 L per m3.
    return depth_flow_hundredths(depth, area, sprinkling_factor) / 100000.0;
}

double daily_max_supply(float population, int unit_supply) {
    // Left unrounded so that section_daily_supply rounds only once, after the peak ratio. For
    // example, 1234 persons at 250 L gives 308.5 m3/day.
    return static_cast<double>(population) * unit_supply / 1000.0;
}

double section_daily_supply(float population, int unit_supply, float peak_ratio) {
    return round_half_up(daily_max_supply(population, unit_supply) * peak_ratio, 2);
}

double misc_supply_flow(float m3_per_day) {
    // For example, 100 m3/day is 0.0011574 m3/s, which rounds to 0.00116.
    return round_half_up(static_cast<double>(m3_per_day) / 86400.0, 5);
}

float hydrant_draw(const NetworkData& net, int n, int case_no) {
    if (case_no < 2) return 0;
    // A negative present population draws in every case from 2 on; otherwise the days item must
    // equal the case number exactly.
    if (net.node_present(n) < 0 || net.node_days(n) == static_cast<float>(case_no))
        return net.node_hydrant(n);
    return 0;
}

bool case_has_hydrant_flow(const ControlData& control, const NetworkData& net, int case_no) {
    // Agricultural projects, given node flows (flow_mode 1) and case 1 return early without a scan
    // of the nodes.
    if (control.kind() == ProjectKind::Agricultural || control.flow_mode == 1 || case_no < 2)
        return false;
    for (int n = 1; n <= net.nodes(); ++n)
        if (hydrant_draw(net, n, case_no) > 0) return true;
    return false;
}

}  // namespace pna
