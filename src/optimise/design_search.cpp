#include "optimise/design_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <thread>

#include "io/interruption.h"
#include "optimise/evolution_entries.h"

namespace pna::optimise {

namespace {

using Clock = std::chrono::steady_clock;

// A missing head of this many metres weighs as much as the whole network at
// its largest sizes: a light penalty, which keeps failing designs close to
// the passing ones they lead to (the least cost lies on the border of the
// criteria), where a heavy one drives the population away from it. Tried on
// the two-loop network: 10 m ends at 2 % above the best known cost, 1000 m
// at 0.2 %.
constexpr double kPenaltyHead = 1000.0;  // m

// The genetic algorithm ends when its best passing design has not improved
// for this many generations, and after this many in any case; it never takes
// more than this share of the time, which the descent needs.
constexpr int kStallGenerations = 100;
constexpr int kMostGenerations = 3000;
constexpr double kEvolveShare = 0.6;

// The rounds of evolution and descent: each evolves a new population around
// the best design so far (from a seed of its own, drawn from the given one)
// and improves its best by descent.
constexpr int kRounds = 4;

// The descent calculates this many candidates per thread at a time: the first
// that passes (in the order of the savings) is taken, the rest wait in the
// cache; larger batches start fewer threads.
constexpr size_t kBatchPerThread = 4;

// The progress is told at most this often.
constexpr auto kReportEvery = std::chrono::milliseconds(500);

// The fitness of a design for the genetic algorithm: its cost, and a failing
// design pays for its missing head.
struct PenalisedCost {
    DesignSearch* search = nullptr;
    CandidateEvaluator* evaluator = nullptr;
    double penalty_per_metre = 0;  // yen/m
    double unreadable = 0;         // yen, a design the calculation cannot finish

    static double of(void* self, const int* choice, std::size_t pipes) {
        const auto& p = *static_cast<const PenalisedCost*>(self);
        const std::vector<int> c(choice, choice + pipes);
        const Evaluation e = p.evaluator->evaluate(c);
        p.search->consider(c, e);
        if (!e.calculated) return p.unreadable;
        return e.cost + (e.feasible ? 0.0 : p.penalty_per_metre * e.shortfall);
    }
};

// The population of the module, freed however the evolution ends.
class Population {
  public:
    Population(const std::vector<int>& upper, double mutation, unsigned seed, PenalisedCost& cost)
        : handle_(module_entry(kStartEvolution)(upper.data(), upper.size(), mutation, seed,
                                                &PenalisedCost::of, &cost)) {}
    ~Population() { module_entry(kEndEvolution)(handle_); }
    Population(const Population&) = delete;
    Population& operator=(const Population&) = delete;
    void add(const std::vector<int>& choice) {
        module_entry(kAddIndividual)(handle_, choice.data());
    }
    void evolve() { module_entry(kNextGeneration)(handle_); }

  private:
    void* handle_;
};

}  // namespace

DesignSearch::DesignSearch(CandidateEvaluator& evaluator, SearchSettings settings,
                           SearchProgressFn progress, const std::atomic<bool>* stop)
    : evaluator_(evaluator),
      network_(evaluator.network()),
      settings_(settings),
      progress_(std::move(progress)),
      stop_(stop) {
    for (const DesignPipe& p : network_.pipes)
        largest_.push_back(static_cast<int>(p.choices.size()) - 1);
}

double DesignSearch::elapsed() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

bool DesignSearch::should_stop() const {
    return (stop_ && stop_->load()) || interruption_signal() != 0 ||
           elapsed() >= settings_.time_limit;
}

void DesignSearch::consider(const std::vector<int>& choice, const Evaluation& e) {
    if (!e.calculated || !e.feasible) return;
    // One thread at a time: the descent calls this only from its own thread.
    if (!best_eval_ || e.cost < best_eval_->cost ||
        (e.cost == best_eval_->cost && choice < best_)) {
        best_ = choice;
        best_eval_ = e;
    }
}

std::vector<Evaluation> DesignSearch::evaluate_all(
    const std::vector<std::vector<int>>& candidates) {
    std::vector<Evaluation> out(candidates.size());
    const unsigned threads = std::max(
        1u, std::min<unsigned>(settings_.threads, static_cast<unsigned>(candidates.size())));
    if (threads == 1) {
        for (size_t i = 0; i < candidates.size(); ++i) out[i] = evaluator_.evaluate(candidates[i]);
        return out;
    }
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (size_t i = t; i < candidates.size(); i += threads)
                out[i] = evaluator_.evaluate(candidates[i]);
        });
    for (std::thread& w : workers) w.join();
    return out;
}

void DesignSearch::report(const std::string& stage) {
    if (!progress_) return;
    const auto now = Clock::now();
    if (now - last_report_ < kReportEvery && stage.empty()) return;
    last_report_ = now;
    SearchProgress p;
    p.stage = stage;
    p.calculations = evaluator_.calculations();
    if (best_eval_) p.best_cost = best_eval_->cost;
    p.seconds_left =
        std::max(0.0, settings_.time_limit - std::chrono::duration<double>(now - start_).count());
    progress_(p);
}

// The largest sizes are the most a design can do for the heads: when they
// fail, no design passes, and the node and case that fail are named.
void DesignSearch::require_reachable() {
    const Evaluation e = evaluator_.evaluate(largest_);
    if (e.interrupted) return;
    if (!e.calculated) throw CriteriaUnreachable("最大の口径でも計算が終わりません: " + e.failure);
    consider(largest_, e);
    if (e.feasible) return;
    const BindingNode& b = e.binding;
    const std::string what = b.by_static ? "静水頭" : "有効水頭";
    const double head = b.by_static ? b.static_head : b.effective;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %.3f m (基準 %.3f m)", what.c_str(), head, b.limit);
    throw CriteriaUnreachable("どの口径でも水圧の基準を満たせません: ケース " +
                              std::to_string(b.case_no) + " " + b.case_name + " の節点 " + b.node +
                              " は、選べる最大の口径で " + buf +
                              (b.by_static ? " を超えます" : " に足りません"));
}

void DesignSearch::evolve(const std::vector<int>& seed, unsigned rng_seed) {
    const size_t n = network_.pipes.size();
    PenalisedCost problem;
    problem.search = this;
    problem.evaluator = &evaluator_;
    const double top_cost = network_.cost(largest_);
    problem.penalty_per_metre = top_cost / kPenaltyHead;
    problem.unreadable = top_cost * 10;
    // Nothing to choose (every pipe existing or with one size): no evolution.
    if (std::all_of(largest_.begin(), largest_.end(), [](int t) { return t == 0; })) return;

    const size_t size = std::clamp<size_t>(8 * n, 40, 200);
    const double mutation = std::clamp(1.5 / static_cast<double>(n), 0.02, 0.3);
    Population pop(largest_, mutation, rng_seed, problem);
    pop.add(seed);
    pop.add(largest_);
    // The rest at random, from the same seed.
    std::mt19937 draw(rng_seed);
    for (size_t added = 2; added < size; ++added) {
        std::vector<int> c(n);
        for (size_t i = 0; i < n; ++i)
            c[i] = std::uniform_int_distribution<int>(0, largest_[i])(draw);
        pop.add(c);
        if (should_stop()) {
            cut_ = true;
            return;
        }
    }
    double best = best_eval_ ? best_eval_->cost : std::numeric_limits<double>::infinity();
    int stall = 0;
    const double share = elapsed() + (settings_.time_limit - elapsed()) * kEvolveShare;
    while (stall < kStallGenerations && generations_ < kMostGenerations) {
        if (should_stop() || elapsed() >= share) {
            cut_ = true;
            return;
        }
        pop.evolve();
        ++generations_;
        const double now = best_eval_ ? best_eval_->cost : std::numeric_limits<double>::infinity();
        stall = now < best ? 0 : stall + 1;
        best = now;
        report("");
    }
}

// One size off one pipe at a time, the largest saving first, while the
// design passes.
void DesignSearch::descend() {
    for (;;) {
        struct Move {
            size_t pipe;
            double saving;
        };
        std::vector<Move> moves;
        for (size_t i = 0; i < best_.size(); ++i) {
            const DesignPipe& p = network_.pipes[i];
            if (best_[i] == 0) continue;
            const double saving = p.priced_length() * (p.choices[best_[i]].unit_price -
                                                       p.choices[best_[i] - 1].unit_price);
            if (saving > 0) moves.push_back({i, saving});
        }
        std::stable_sort(moves.begin(), moves.end(),
                         [](const Move& a, const Move& b) { return a.saving > b.saving; });
        bool moved = false;
        const size_t batch = kBatchPerThread * std::max(1u, settings_.threads);
        for (size_t at = 0; at < moves.size() && !moved; at += batch) {
            if (should_stop()) return;
            std::vector<std::vector<int>> candidates;
            for (size_t k = at; k < std::min(moves.size(), at + batch); ++k) {
                std::vector<int> c = best_;
                --c[moves[k].pipe];
                candidates.push_back(std::move(c));
            }
            const std::vector<Evaluation> results = evaluate_all(candidates);
            for (size_t k = 0; k < results.size(); ++k)
                if (results[k].calculated && results[k].feasible) {
                    best_ = candidates[k];
                    best_eval_ = results[k];
                    moved = true;
                    break;
                }
            report("");
        }
        if (!moved) return;
    }
}

// One size off one pipe and one size onto another, the largest net saving
// first: the first such swap that passes is taken.
bool DesignSearch::swap_once() {
    struct Swap {
        size_t down, up;
        double saving;
    };
    std::vector<Swap> swaps;
    for (size_t i = 0; i < best_.size(); ++i) {
        if (best_[i] == 0) continue;
        const DesignPipe& a = network_.pipes[i];
        const double saved = a.priced_length() *
                             (a.choices[best_[i]].unit_price - a.choices[best_[i] - 1].unit_price);
        for (size_t j = 0; j < best_.size(); ++j) {
            if (j == i || best_[j] + 1 >= static_cast<int>(network_.pipes[j].choices.size()))
                continue;
            const DesignPipe& b = network_.pipes[j];
            const double added = b.priced_length() * (b.choices[best_[j] + 1].unit_price -
                                                      b.choices[best_[j]].unit_price);
            if (saved - added > 0) swaps.push_back({i, j, saved - added});
        }
    }
    std::stable_sort(swaps.begin(), swaps.end(),
                     [](const Swap& a, const Swap& b) { return a.saving > b.saving; });
    const size_t batch = kBatchPerThread * std::max(1u, settings_.threads);
    for (size_t at = 0; at < swaps.size(); at += batch) {
        if (should_stop()) return false;
        std::vector<std::vector<int>> candidates;
        for (size_t k = at; k < std::min(swaps.size(), at + batch); ++k) {
            std::vector<int> c = best_;
            --c[swaps[k].down];
            ++c[swaps[k].up];
            candidates.push_back(std::move(c));
        }
        const std::vector<Evaluation> results = evaluate_all(candidates);
        report("");
        for (size_t k = 0; k < results.size(); ++k)
            if (results[k].calculated && results[k].feasible) {
                best_ = candidates[k];
                best_eval_ = results[k];
                return true;
            }
    }
    return false;
}

SearchResult DesignSearch::run(const std::vector<int>& seed) {
    start_ = Clock::now();
    last_report_ = start_ - kReportEvery;
    require_reachable();
    const Evaluation seeded = evaluator_.evaluate(seed);
    consider(seed, seeded);
    std::seed_seq seeds{settings_.seed};
    std::vector<unsigned> round_seeds(kRounds);
    seeds.generate(round_seeds.begin(), round_seeds.end());
    for (int round = 0; round < kRounds && !should_stop(); ++round) {
        report("遺伝的アルゴリズム");
        evolve(best_eval_ ? best_ : seed, round_seeds[round]);
        report("局所改善");
        if (best_eval_) {
            descend();
            while (!should_stop() && swap_once()) descend();
        }
    }
    // A round of evolution cut short by the time makes the design depend on
    // the speed of the machine: that is a search ended by the time limit too.
    if ((stop_ && stop_->load()) || interruption_signal() != 0) {
        end_ = SearchEnd::Stopped;
    } else if (should_stop() || cut_) {
        end_ = SearchEnd::TimeLimit;
    } else {
        end_ = SearchEnd::Converged;
    }
    SearchResult r;
    r.end = end_;
    if (best_eval_) {
        r.choice = best_;
        r.evaluation = *best_eval_;
    }
    r.calculations = evaluator_.calculations();
    r.lookups = evaluator_.lookups();
    r.seconds = elapsed();
    r.generations = generations_;
    report("終了");
    return r;
}

}  // namespace pna::optimise
