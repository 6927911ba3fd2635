// A candidate design judged by the program's own calculation: the data file
// with the candidate's diameters is run silently through every case, and the
// pressure check of its results says whether every node meets the criteria.
// Repeated candidates come from a cache. Safe to call from several threads.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "optimise/design_network.h"
#include "results/pressure_check.h"

namespace pna::optimise {

// The node (and case) with the least margin of a design: where it binds when
// it passes, where it fails most when it does not.
struct BindingNode {
    int case_no = 0;
    std::string case_name;
    std::string node;
    bool by_static = false;  // the static head against the maximum, else the effective head
    double margin = 0;       // m
    double effective = 0;    // m
    double static_head = 0;  // m
    double limit = 0;        // m, the head the node is held to
};

struct Evaluation {
    bool calculated = false;   // the calculation ended normally
    std::string failure;       // its diagnostic when it did not
    bool interrupted = false;  // stopped by a signal
    bool feasible = false;     // every case passes the pressure check
    double cost = 0;           // yen, as the cost statement prices it
    // How far the design is from the criteria: the heads missing at failing
    // nodes, m, and the velocities outside their range when they are a
    // criterion, at kHeadPerVelocity m per m/s.
    double shortfall = 0;
    BindingNode binding;
    // The node with the least margin of effective head over its case's
    // minimum: the one the diameters hold up (a static head does not depend
    // on them).
    BindingNode dynamic;
};

// The weight of a velocity outside its range against a missing head.
inline constexpr double kHeadPerVelocity = 10.0;  // m per m/s

class CandidateEvaluator {
  public:
    CandidateEvaluator(const DesignNetwork& network, PressureLimits limits);

    // One size index per pipe of the network.
    Evaluation evaluate(const std::vector<int>& choice);
    // Calculations made (cache hits not counted).
    long calculations() const { return calculations_.load(); }
    long lookups() const { return lookups_.load(); }
    const PressureLimits& limits() const { return limits_; }
    const DesignNetwork& network() const { return network_; }

  private:
    Evaluation calculate(const std::vector<int>& choice) const;

    const DesignNetwork& network_;
    PressureLimits limits_;
    Project silent_;  // the project as a silent calculation reads it
    std::mutex cache_lock_;
    std::map<std::vector<int>, Evaluation> cache_;
    std::atomic<long> calculations_{0};
    std::atomic<long> lookups_{0};
};

// The margin, the binding node and the shortfall of a pressure check.
Evaluation judge(const PressureCheck& check);

}  // namespace pna::optimise
