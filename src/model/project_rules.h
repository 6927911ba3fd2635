// The rules of a project that several stages and the data-file tools apply
// alike: which records carry pipe types, which pipes count as small
// water-supply pipes, the C of a pipe, and the flows of the demands.
#pragma once

#include <string>

#include "model/tables.h"

namespace pna {

// Whether the network records (and the pipe-type sections) carry pipe types:
// every project except water supply without pipe types.
bool records_have_type_columns(int project_kind, int pipe_type_count);
bool records_have_type_columns(ProjectKind kind, int pipe_type_count);
bool records_have_type_columns(const ControlData& c);

// A small water-supply pipe: water supply and a diameter of 55 mm or less,
// compared as 32-bit floats. Its loss follows Weston, not Hazen-Williams, and
// the reports print no C for it.
bool is_small_water_pipe(int project_kind, float diameter_m);

// A diameter read in mm, in m as the tables keep it: mm / 1000 in double,
// stored as a float.
float metres_from_mm(float mm);

// The row (1..sizes) of the unit-price table whose nominal diameter (mm) a
// diameter in mm is, 0 when none is. A diameter kept in metres does not always
// come back to the exact millimetres it was entered as (254 mm returns as
// 254.00002), so a row matches within a ten-thousandth of its diameter, far
// closer than any two nominal sizes lie. The cost statement and the file
// check both price by it.
int unit_price_row(const PipeCatalogue& cat, int sizes, float diameter_mm);

// The pipe type numbered no (1..types), 0 when no is not one of them.
int pipe_type_by_number(float no, int types);

// The first pipe type (1..types) whose band [dmin, dmax) (mm) holds the
// diameter (m), 0 when none does.
int pipe_type_for_diameter(const PipeCatalogue& cat, int types, float diameter_m);

// C of every water-supply pipe.
inline constexpr float kWaterSupplyC = 110;

// C of a section before its type is known: 110 for water supply, the C of
// pipe type 1 for agricultural projects.
float default_pipe_c(int project_kind, const PipeCatalogue& cat);

// C of a section of pipe type t: 110 for water supply, the type's C for
// agricultural projects.
float pipe_type_c(int project_kind, const PipeCatalogue& cat, int t);

// Agricultural PVC pipes of 175 mm and more take C 150 whatever their type's C.
inline constexpr float kLargePvcC = 150;
bool is_large_agricultural_pvc(int project_kind, const std::string& type_name, float diameter_m);

// Agricultural demand of a water depth (mm/day) over an area (m2), divided by
// the sprinkling factor and rounded half up to 0.01 L/s, as a count of those
// hundredths; depth_flow_lps and depth_flow_m3s scale it from that count, so
// that the data file tools and the calculation give the same figure.
double depth_flow_hundredths(float depth, float area, float sprinkling_factor);
double depth_flow_lps(float depth, float area, float sprinkling_factor);
double depth_flow_m3s(float depth, float area, float sprinkling_factor);

// Water-supply daily maximum of a population: persons * L per person per day
// / 1000, in m3/day.
double daily_max_supply(float population, int unit_supply);

// Daily supply of a section: the daily maximum times the hourly peak ratio,
// rounded half up to 0.01 m3/day.
double section_daily_supply(float population, int unit_supply, float peak_ratio);

// Miscellaneous supply (m3/day) as a flow in m3/s, rounded half up to 1e-5.
double misc_supply_flow(float m3_per_day);

// The fire-hydrant water (m3/day) node n draws in a case of a water-supply
// project: its hydrant quantity in every case from 2 on when its present
// population is negative, else in the case its 日数 item names; 0 in case 1.
float hydrant_draw(const NetworkData& net, int n, int case_no);

// Whether hydrants flow in the case: a water-supply project whose demands are
// computed (not given node flows) and a node that draws hydrant water in it.
bool case_has_hydrant_flow(const ControlData& control, const NetworkData& net, int case_no);

}  // namespace pna
