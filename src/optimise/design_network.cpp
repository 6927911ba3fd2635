/*
 * Turns a project into the design network that an optimiser chooses diameters for. Each successor
 * slot with a positive diameter becomes a pipe, in record and slot order. Pipes named in
 * `existing` are then found by their "FROM-TO" names and keep one choice at their own diameter.
 * Every other pipe gets the unit-price rows that price its type within the least diameter and the
 * bounds, sorted by diameter. `cost` and `diameters` read these choices through one index per
 * pipe, and every error throws std::runtime_error naming the pipe.
 */
#include "optimise/design_network.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pna::optimise {

namespace {

// A diameter in metres as the calculation holds it, for the type bands.
float metres(double mm) {
    return static_cast<float>(mm / 1000.0);
}

// The column of the unit-price table (0: pipe without a type) that prices a
// pipe of this type number and diameter: a type number names its type; without
// one the first type whose band holds the diameter; the cost statement then
// takes the first type of that name.
size_t price_column(const Project& p, int type_no, float diameter_mm) {
    const size_t types = p.type_names.size();
    std::string name;
    if (type_no >= 1 && static_cast<size_t>(type_no) <= types) {
        name = p.type_names[type_no - 1];
    } else {
        for (size_t t = 0; t < types && t < p.type_dmin.size() && t < p.type_dmax.size(); ++t) {
            // The band test compares float metres, so a diameter on a band edge falls where the
            // metre values put it.
            const float d = metres(diameter_mm);
            if (metres(p.type_dmin[t]) <= d && d < metres(p.type_dmax[t])) {
                name = p.type_names[t];
                break;
            }
        }
    }
    // No column is found when the type number is outside 1..types and no band holds the diameter;
    // column 0 then prices the pipe as one without a type.
    if (name.empty()) return 0;
    // Columns count from 1 because 0 is the untyped column, and a name held by several types
    // always resolves to the first of them.
    for (size_t t = 0; t < types; ++t)
        if (p.type_names[t] == name) return t + 1;
    return 0;
}

// The price of a metre of this pipe at row k of the table; 0 when the table
// does not offer the size for its type.
double unit_price(const Project& p, size_t k, int type_no) {
    const std::vector<WrittenReal>& row = p.prices[k];
    const size_t column = price_column(p, type_no, row[0]);
    // row[0] holds the diameter, so column c is priced at row[c+1]; for example, column 0 reads
    // row[1], and a row too short for the column gives 0.
    return column + 1 < row.size() ? static_cast<double>(row[column + 1].value) : 0.0;
}

std::string pipe_text(const DesignPipe& pipe) {
    return "管路 " + pipe.label();
}

}  // namespace

double DesignPipe::priced_length() const {
    return std::floor(length);
}

// `choice` needs one valid index into each pipe's choices, at least pipes.size() entries.
double DesignNetwork::cost(const std::vector<int>& choice) const {
    double total = 0;
    for (size_t i = 0; i < pipes.size(); ++i)
        total += pipes[i].priced_length() * pipes[i].choices[choice[i]].unit_price;
    return total;
}

std::vector<float> DesignNetwork::diameters(const std::vector<int>& choice) const {
    std::vector<float> out(pipes.size());
    for (size_t i = 0; i < pipes.size(); ++i) out[i] = pipes[i].choices[choice[i]].diameter;
    return out;
}

std::optional<size_t> find_pipe(const std::vector<DesignPipe>& pipes, const std::string& name) {
    // Each "-" is tried as the split, from the left: "A-1-B" tries "A" with "1-B", then "A-1" with
    // "B". The first split that matches any pipe wins, at the lowest pipe index.
    for (size_t cut = name.find('-'); cut != std::string::npos; cut = name.find('-', cut + 1)) {
        const std::string a = name.substr(0, cut), b = name.substr(cut + 1);
        for (size_t i = 0; i < pipes.size(); ++i)
            if ((pipes[i].from == a && pipes[i].to == b) ||
                (pipes[i].from == b && pipes[i].to == a))
                return i;
    }
    return std::nullopt;
}

DesignNetwork design_network(Project project, const std::vector<std::string>& existing,
                             const DiameterBounds& bounds) {
    DesignNetwork net;
    // The smallest section diameter only limits choices when the data file asks for a sizing pass
    // (diameter_mode 0).
    net.least_diameter = project.diameter_mode.value == 0 ? project.min_diam.value : 0.0;
    for (size_t r = 0; r < project.records.size(); ++r) {
        const NetRecord& rec = project.records[r];
        for (int s = 0; s < 3; ++s) {
            // Zero, negative and NaN diameters make no pipe.
            if (!(rec.diam[s].value > 0)) continue;
            DesignPipe pipe;
            pipe.record = static_cast<int>(r) + 1;
            pipe.slot = s + 1;
            pipe.from = rec.node;
            pipe.to = rec.succ[s];
            pipe.length = rec.length[s];
            pipe.input_diameter = rec.diam[s];
            net.pipes.push_back(std::move(pipe));
        }
    }
    for (const std::string& name : existing) {
        const auto i = find_pipe(net.pipes, name);
        if (!i) throw std::runtime_error("既設管 " + name + " はデータファイルの管網にありません");
        net.pipes[*i].existing = true;
    }
    for (DesignPipe& pipe : net.pipes) {
        const NetRecord& rec = project.records[pipe.record - 1];
        const int type_no = static_cast<int>(rec.type[pipe.slot - 1].value);
        if (pipe.existing) {
            // Diameters up to 10 mm count as none, which includes 1, the to-be-sized marker.
            if (pipe.input_diameter <= 10)
                throw std::runtime_error("既設管 " + pipe.label() +
                                         " には口径がありません (データファイルの口径 " +
                                         rec.diam[pipe.slot - 1].field() + ")");
            double price = 0;
            // The last row with exactly this diameter sets the price; with no such row the
            // existing pipe costs 0.
            for (size_t k = 0; k < project.prices.size(); ++k)
                if (project.prices[k][0].value == pipe.input_diameter)
                    price = unit_price(project, k, type_no);
            pipe.choices.push_back({pipe.input_diameter, price});
            continue;
        }
        for (size_t k = 0; k < project.prices.size(); ++k) {
            const double d = project.prices[k][0].value;
            if (d <= 0 || d < net.least_diameter) continue;
            if (bounds.min_mm > 0 && d < bounds.min_mm) continue;
            if (bounds.max_mm > 0 && d > bounds.max_mm) continue;
            const double price = unit_price(project, k, type_no);
            // Sizes whose price is 0 for this pipe's type are never offered.
            if (price > 0) pipe.choices.push_back({project.prices[k][0].value, price});
        }
        // stable_sort keeps table order among rows of equal diameter.
        std::stable_sort(
            pipe.choices.begin(), pipe.choices.end(),
            [](const SizeChoice& a, const SizeChoice& b) { return a.diameter < b.diameter; });
        if (pipe.choices.empty())
            throw std::runtime_error(
                pipe_text(pipe) +
                " に選べる口径がありません (単価表にその管種の単価がある口径で、"
                "最小・最大口径の範囲にあるもの)");
    }
    // The project is moved only here because the loops above still read its records and prices.
    net.project = std::move(project);
    return net;
}

}  // namespace pna::optimise
