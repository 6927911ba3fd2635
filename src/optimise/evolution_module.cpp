// The genetic algorithm of pagmo over the sizes of the pipes, as a module:
// pagmo's start-up costs every process that links it tens of milliseconds,
// so only a design opens it. The fitness comes from the program through a
// function pointer; the module carries nothing of the program but its build.
#include <algorithm>
#include <cmath>
#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/sga.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <type_traits>
#include <vector>

#include "optimise/evolution_entries.h"

namespace pna::optimise {

namespace {

// The sizes of every pipe as integers; the fitness is the program's.
struct SizesProblem {
    std::vector<double> upper;
    FitnessFn calculate = nullptr;
    void* context = nullptr;

    pagmo::vector_double fitness(const pagmo::vector_double& x) const {
        std::vector<int> choice(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            choice[i] =
                std::clamp(static_cast<int>(std::lround(x[i])), 0, static_cast<int>(upper[i]));
        return {calculate(context, choice.data(), choice.size())};
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return {pagmo::vector_double(upper.size(), 0.0), upper};
    }
    pagmo::vector_double::size_type get_nix() const { return upper.size(); }
};

struct Evolution {
    pagmo::population population;
    pagmo::algorithm algorithm;
};

}  // namespace

}  // namespace pna::optimise

extern "C" {

using namespace pna::optimise;

__attribute__((visibility("default"))) void* pna_evolution_start(const int* upper,
                                                                 std::size_t pipes, double mutation,
                                                                 unsigned seed, FitnessFn fitness,
                                                                 void* context) {
    SizesProblem problem;
    problem.upper.assign(upper, upper + pipes);
    problem.calculate = fitness;
    problem.context = context;
    return new Evolution{pagmo::population(pagmo::problem(problem), 0u, seed),
                         pagmo::algorithm(pagmo::sga(1u, 0.9, 1.0, mutation, 1.0, 2u, "single",
                                                     "uniform", "tournament", seed))};
}

__attribute__((visibility("default"))) void pna_evolution_add(void* evolution, const int* choice) {
    auto* e = static_cast<Evolution*>(evolution);
    const size_t n = e->population.get_problem().get_nx();
    e->population.push_back(pagmo::vector_double(choice, choice + n));
}

__attribute__((visibility("default"))) void pna_evolution_next(void* evolution) {
    auto* e = static_cast<Evolution*>(evolution);
    e->population = e->algorithm.evolve(e->population);
}

__attribute__((visibility("default"))) void pna_evolution_end(void* evolution) {
    delete static_cast<Evolution*>(evolution);
}

}  // extern "C"

// The entries have the types the program calls them by.
static_assert(std::is_same_v<decltype(&pna_evolution_start), StartEvolution>);
static_assert(std::is_same_v<decltype(&pna_evolution_add), AddIndividual>);
static_assert(std::is_same_v<decltype(&pna_evolution_next), NextGeneration>);
static_assert(std::is_same_v<decltype(&pna_evolution_end), EndEvolution>);
