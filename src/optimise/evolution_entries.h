// The genetic algorithm's module as the design search calls it (the module
// itself is optimise/evolution_module.cpp, which checks its functions against
// these types). Its library is loaded only by a design, never by a run.
#pragma once

#include <cstddef>

#include "io/module_loader.h"

namespace pna::optimise {

inline constexpr Module kEvolutionModule{"libpna_evolution.so",
                                         "口径の最適化 (遺伝的アルゴリズム)"};

// The fitness of a design (a size index per pipe): its cost, with what it
// pays for failing the criteria.
using FitnessFn = double (*)(void* context, const int* choice, std::size_t pipes);

// A population over `pipes` integers, each from 0 to its `upper`, evolved by
// single-point crossover, uniform mutation at `mutation` and tournament
// selection, every random draw from `seed`. Returns a handle for the others.
using StartEvolution = void* (*)(const int* upper, std::size_t pipes, double mutation,
                                 unsigned seed, FitnessFn fitness, void* context);
// Adds a design to the population (its fitness is calculated).
using AddIndividual = void (*)(void* evolution, const int* choice);
// Evolves the population by one generation.
using NextGeneration = void (*)(void* evolution);
// Ends the evolution: the handle is freed.
using EndEvolution = void (*)(void* evolution);

inline constexpr ModuleEntry<StartEvolution> kStartEvolution{kEvolutionModule,
                                                             "pna_evolution_start"};
inline constexpr ModuleEntry<AddIndividual> kAddIndividual{kEvolutionModule, "pna_evolution_add"};
inline constexpr ModuleEntry<NextGeneration> kNextGeneration{kEvolutionModule,
                                                             "pna_evolution_next"};
inline constexpr ModuleEntry<EndEvolution> kEndEvolution{kEvolutionModule, "pna_evolution_end"};

}  // namespace pna::optimise
