// The design step as one call for both front ends: read the data file, take
// the program's own sizing as the seed, search for the least-cost design that
// passes the pressure check in every case, and describe it pipe by pipe.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "optimise/design_network.h"
#include "optimise/design_search.h"
#include "results/pressure_check.h"
#include "results/results_sheets.h"

namespace pna::optimise {

struct DesignRequest {
    std::filesystem::path data_path;
    std::vector<std::string> existing;  // pipes that keep their diameters, "FROM-TO"
    DiameterBounds bounds;
    LimitOverrides limits;  // of the pressure check the design must pass
    SearchSettings search;
};

// One pipe of the design against the program's sizing and the input.
struct PipeDesign {
    std::string label;     // FROM-TO
    std::string from, to;  // the record's node and its successor
    int record = 0, slot = 0;
    double length = 0;  // m
    float input = 0;    // mm, as the data file gives it (1: to be sized)
    float sized = 0;    // mm, the program's sizing (the input's own where it sizes nothing)
    float chosen = 0;   // mm
    bool existing = false;
    double sized_cost = 0;   // yen, at the sizing's size
    double chosen_cost = 0;  // yen
};

struct DesignOutcome {
    std::vector<PipeDesign> pipes;
    Evaluation design;  // of the chosen sizes
    Evaluation sized;   // of the program's sizing, on the table's sizes
    SearchResult search;
    PressureLimits limits;
};

// Throws CriteriaUnreachable when no design passes, std::runtime_error when
// the data file cannot be read or calculated as it stands.
DesignOutcome design_diameters(const DesignRequest& request, const SearchProgressFn& progress,
                               const std::atomic<bool>* stop);

// The design report: the search, the binding node and case, the cost saved,
// and a line per pipe.
std::vector<std::string> design_report(const DesignOutcome& outcome);

// The design report as a sheet of the results workbook (口径の最適化): a row
// per pipe, the costs and the binding node above the table.
ResultSheet design_sheet(const DesignOutcome& outcome);

// One progress line: the calculations, the best passing cost, the time left.
std::string progress_line(const SearchProgress& p);

}  // namespace pna::optimise
