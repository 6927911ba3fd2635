// The search for the least-cost design that passes the pressure check: a
// genetic algorithm over the size of every pipe, seeded with a design the
// program made itself, then a descent that takes one size off one pipe at a
// time (the largest saving first) and one-size swaps between two pipes, until
// no single one-size-smaller change passes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "optimise/candidate_evaluator.h"

namespace pna::optimise {

struct SearchSettings {
    double time_limit = 60;  // s; the search keeps the best design found when it runs out
    unsigned seed = 1;       // of the genetic algorithm: the same seed gives the same design
    unsigned threads = 2;    // calculations at a time in the descent
};

struct SearchProgress {
    std::string stage;                // "遺伝的アルゴリズム", "局所改善"
    long calculations = 0;            // candidates calculated so far
    std::optional<double> best_cost;  // yen, the least cost of a passing design so far
    double seconds_left = 0;
};
using SearchProgressFn = std::function<void(const SearchProgress&)>;

// How the search ended.
enum class SearchEnd {
    Converged,  // no single one-size-smaller change passes
    TimeLimit,  // the time ran out first (or cut a round of evolution short)
    Stopped,    // stopped from outside (the stop flag, a signal)
};

struct SearchResult {
    std::vector<int> choice;  // the design: a size index per pipe
    Evaluation evaluation;
    SearchEnd end = SearchEnd::Converged;
    long calculations = 0;
    long lookups = 0;
    double seconds = 0;
    int generations = 0;
};

// The criteria cannot be met: not even the largest sizes pass. The message
// names the node and the case that fail.
class CriteriaUnreachable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DesignSearch {
  public:
    // `stop` may be null; when it becomes true the search ends with the best
    // design found so far.
    DesignSearch(CandidateEvaluator& evaluator, SearchSettings settings, SearchProgressFn progress,
                 const std::atomic<bool>* stop);

    // Searches from `seed` (a size index per pipe). Throws CriteriaUnreachable
    // when the largest sizes fail the criteria.
    SearchResult run(const std::vector<int>& seed);

    // Evaluates the candidates, `threads` at a time; the results in order.
    std::vector<Evaluation> evaluate_all(const std::vector<std::vector<int>>& candidates);
    // Notes a candidate's result: the best passing design so far.
    void consider(const std::vector<int>& choice, const Evaluation& e);
    bool should_stop() const;

  private:
    void require_reachable();
    void evolve(const std::vector<int>& seed, unsigned rng_seed);
    double elapsed() const;  // s since the search began
    void descend();
    bool swap_once();
    void report(const std::string& stage);

    CandidateEvaluator& evaluator_;
    const DesignNetwork& network_;
    SearchSettings settings_;
    SearchProgressFn progress_;
    const std::atomic<bool>* stop_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_report_;
    std::vector<int> largest_;
    std::vector<int> best_;
    std::optional<Evaluation> best_eval_;
    SearchEnd end_ = SearchEnd::Converged;
    bool cut_ = false;  // a round of evolution was cut short by the time
    int generations_ = 0;
};

}  // namespace pna::optimise
