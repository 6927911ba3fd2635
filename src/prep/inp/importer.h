// A data file from an INP network.
#pragma once

#include <string>
#include <vector>

#include "prep/inp/inp.h"

namespace pna::prep {

// The data file (UTF-8 text) of an INP network, with the warnings of the
// conversion. Throws std::runtime_error with the reason when the network cannot
// be held by a data file.
struct Imported {
    std::string data_text;
    std::vector<std::string> warnings;
    // warning_kinds[i], when there, names the kind of warnings[i] as a noun
    // phrase ("...管路"), so that warnings of one kind can be told as one line
    // with a count; a warning without a kind stands alone.
    std::vector<std::string> warning_kinds;
    // When pipes with placeholder diameters became pipes to be sized: the
    // sizing data the file was given, for the terminal (empty otherwise).
    std::string sizing_note;
};

// The sizing data of a project made from an INP network whose diameters are
// placeholders (at most 1 mm: a diameter still to be chosen). Every pipe with a
// placeholder is written with diameter 1 (to be sized); a sized diameter goes
// up to the smallest nominal size above it.
struct SizingChoice {
    // Nominal diameters, mm, ascending (the default series of water mains).
    std::vector<double> sizes_mm = {50,  75,  100, 125, 150, 200,  250,  300,  350,  400, 450,
                                    500, 600, 700, 800, 900, 1000, 1100, 1200, 1350, 1500};
    double provisional_mm = 200;   // provisional diameter of the sizing balancing
    double gradient_permille = 5;  // hydraulic gradient the sizing aims at
};

Imported import_inp(const InpNetwork& net, bool agricultural, const SizingChoice& sizing = {});

// The warnings as the terminal shows them: in order, each kind that occurs
// more than once as one line with its count unless every warning is asked for.
std::vector<std::string> warning_lines(const Imported& im, bool every_warning);

// A diameter no pipe has: the mark of a diameter still to be chosen.
bool is_placeholder_diameter(double mm);

}  // namespace pna::prep
