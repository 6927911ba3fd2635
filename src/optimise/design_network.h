// The network a design chooses diameters for: every pipe of the network
// records with the nominal sizes it may take (the rows of the unit-price table
// that price its pipe type) and the length the cost statement prices.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/project_file.h"

namespace pna::optimise {

// A nominal size one pipe may take and what a metre of it costs there.
struct SizeChoice {
    float diameter = 0;     // mm, as the unit-price table gives it
    double unit_price = 0;  // yen/m
};

struct DesignPipe {
    int record = 0;  // network record, from 1
    int slot = 0;    // successor slot, 1 to 3
    std::string from, to;
    double length = 0;                // m
    float input_diameter = 0;         // mm, as the data file gives it (1: to be sized)
    bool existing = false;            // keeps its diameter
    std::vector<SizeChoice> choices;  // ascending diameter; one entry for an existing pipe

    // The cost statement prices whole metres, each pipe's length cut down.
    double priced_length() const;
    std::string label() const { return from + "-" + to; }
};

// Limits on the diameters a design may choose, mm; 0 = none.
struct DiameterBounds {
    double min_mm = 0;
    double max_mm = 0;
};

struct DesignNetwork {
    Project project;                // the data file as read, with the texts of its fields
    std::vector<DesignPipe> pipes;  // in network record order, then slot order
    // The least diameter of any pipe when the data file sizes pipes (its
    // smallest section diameter), mm; 0 = none.
    double least_diameter = 0;

    // The cost statement's figure for one size index per pipe.
    double cost(const std::vector<int>& choice) const;
    // The diameter in mm of each pipe for a choice.
    std::vector<float> diameters(const std::vector<int>& choice) const;
};

// The pipe named "FROM-TO" (either way round) among the network's pipes; node
// names may hold "-" themselves. Nothing when no pipe joins two such nodes.
std::optional<size_t> find_pipe(const std::vector<DesignPipe>& pipes, const std::string& name);

// The pipes, choices and lengths of a project. `existing` names the pipes that
// keep their diameters ("FROM-TO"). Throws std::runtime_error naming the pipe
// when a named pipe does not exist, an existing pipe has no diameter of its
// own, or a pipe has no size to choose within the bounds.
DesignNetwork design_network(Project project, const std::vector<std::string>& existing,
                             const DiameterBounds& bounds);

}  // namespace pna::optimise
