// Reading and writing the INP text format: the sections a network of
// junctions, reservoirs and pipes needs, in metres, millimetres and L/s.
#include "prep/inp/inp.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "io/data_file.h"

namespace pna::prep {

namespace {

// Each byte goes through unsigned char so that UTF-8 bytes above 127 never reach std::toupper as
// negative values; section names, keywords and statuses are compared in upper case, so "[pipes]"
// matches "[PIPES]".
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits on runs of spaces or tabs alike; a blank line gives an empty vector.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    std::string w;
    while (in >> w) t.push_back(w);
    return t;
}

struct Units {
    double flow;    // to L/s
    double length;  // to m (elevations, heads, lengths)
    double diam;    // to mm
};

// The five US flow units also bring feet and inches; the others keep metres and millimetres. With
// GPM, flow is multiplied by 0.0630901964, lengths by 0.3048 and diameters by 25.4, so a 6 inch
// pipe becomes 152.4 mm.
Units units_of(const std::string& flow_units) {
    static const std::map<std::string, double> flows = {
        {"CFS", 28.316846592}, {"GPM", 0.0630901964}, {"MGD", 43.812636388}, {"IMGD", 52.616782},
        {"AFD", 14.276410157}, {"LPS", 1.0},          {"LPM", 1.0 / 60.0},   {"MLD", 1e6 / 86400.0},
        {"CMH", 1.0 / 3.6},    {"CMD", 1.0 / 86.4}};
    auto it = flows.find(flow_units);
    if (it == flows.end())
        throw std::runtime_error("INP の流量単位 " + flow_units + " は読めません");
    const bool us = flow_units == "CFS" || flow_units == "GPM" || flow_units == "MGD" ||
                    flow_units == "IMGD" || flow_units == "AFD";
    return {it->second, us ? 0.3048 : 1.0, us ? 25.4 : 1.0};
}

}  // namespace

// Values stay in file units during the pass and are converted only at the end, because [OPTIONS]
// may come after the sections it governs.
InpNetwork parse_inp(const std::string& text) {
    InpNetwork net;
    std::istringstream in(text);
    std::string raw, section;
    int line_no = 0;
    std::string flow_units = "GPM";  // the format's default
    // Without a HEADLOSS line, Hazen-Williams is assumed, the only formula accepted below.
    std::string headloss = "H-W";
    // Several [DEMANDS] lines for one junction add up.
    std::map<std::string, double> demand_sections;  // [DEMANDS] replaces junction demands
    // The last entry for a pipe id wins; it is applied after the pass, so it overrides the status
    // column.
    std::map<std::string, std::string> status;
    // A set, so each skipped section gives one note, in sorted order.
    std::set<std::string> ignored;
    // Non-finite values are rejected too; the message names the line and the item.
    auto number = [&](const std::string& s, const char* what) {
        double v;
        if (!DataFile::parse_number(s, v) || !std::isfinite(v))
            throw std::runtime_error("INP " + std::to_string(line_no) + " 行目: " + what + " \"" +
                                     s + "\" が数値ではありません");
        return v;
    };
    while (std::getline(in, raw)) {
        ++line_no;
        // Strips the CR of CRLF lines so that the last token and the title do not end in it.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Drops a UTF-8 byte order mark, which would otherwise keep the first header from starting
        // with '['.
        if (line_no == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        // Everything from ';' on is a comment; without one, npos keeps the whole line.
        std::string body = raw.substr(0, raw.find(';'));
        auto t = tokens(body);
        if (t.empty()) continue;
        // Anything after the header token on that line is ignored.
        if (t[0].front() == '[') {
            section = upper(t[0]);
            continue;
        }
        if (section == "[TITLE]") {
            // Only the first title line is kept, with its leading blanks cut; it cannot be blank
            // because t is not empty.
            if (net.title.empty()) net.title = body.substr(body.find_first_not_of(" \t"));
        } else if (section == "[JUNCTIONS]") {
            if (t.size() < 2)
                throw std::runtime_error("INP " + std::to_string(line_no) +
                                         " 行目: 節点の標高がありません");
            // A missing demand is 0; further columns are ignored.
            net.junctions.push_back(
                {t[0], number(t[1], "標高"), t.size() > 2 ? number(t[2], "需要") : 0.0, line_no});
        } else if (section == "[RESERVOIRS]") {
            if (t.size() < 2)
                throw std::runtime_error("INP " + std::to_string(line_no) +
                                         " 行目: 水位がありません");
            net.reservoirs.push_back({t[0], number(t[1], "水位")});
        } else if (section == "[TANKS]") {
            net.tanks.push_back(t[0]);
        } else if (section == "[PUMPS]") {
            net.pumps.push_back(t[0]);
        } else if (section == "[VALVES]") {
            net.valves.push_back(t[0]);
        } else if (section == "[PIPES]") {
            if (t.size() < 6)
                throw std::runtime_error("INP " + std::to_string(line_no) +
                                         " 行目: 管路の項目が足りません");
            InpPipe p;
            p.id = t[0];
            p.from = t[1];
            p.to = t[2];
            p.length = number(t[3], "延長");
            p.diameter = number(t[4], "口径");
            p.roughness = number(t[5], "粗度");
            // The seventh column is a minor loss when it reads as a number (the status is then the
            // eighth), otherwise the status: "P1 A B 100 150 120 Open" gives status OPEN and minor
            // loss 0.
            if (t.size() > 6) {
                double v;
                if (DataFile::parse_number(t[6], v)) {
                    p.minor_loss = v;
                    if (t.size() > 7) p.status = upper(t[7]);
                } else {
                    p.status = upper(t[6]);
                }
            }
            p.line = line_no;
            net.pipes.push_back(p);
        } else if (section == "[DEMANDS]") {
            // Lines with fewer than two tokens are skipped silently, as in [STATUS] and
            // [COORDINATES].
            if (t.size() >= 2) demand_sections[t[0]] += number(t[1], "需要");
        } else if (section == "[STATUS]") {
            if (t.size() >= 2) status[t[0]] = upper(t[1]);
        } else if (section == "[COORDINATES]") {
            if (t.size() >= 3)
                net.coordinates.emplace_back(t[0], number(t[1], "X 座標"), number(t[2], "Y 座標"));
        } else if (section == "[OPTIONS]") {
            const std::string key = upper(t[0]);
            if (key == "UNITS" && t.size() > 1) flow_units = upper(t[1]);
            if (key == "HEADLOSS" && t.size() > 1) headloss = upper(t[1]);
        } else {
            // Lines of any other section, including those before the first header, are skipped;
            // the section is kept for one note.
            ignored.insert(section);
        }
    }
    // Checked only after the whole text is read, so a HEADLOSS line anywhere counts.
    if (headloss != "H-W")
        throw std::runtime_error(
            "INP の損失水頭式が " + headloss +
            " です。粗度をヘーゼン・ウィリアムスの C として読めるのは H-W だけです");
    const Units u = units_of(flow_units);
    for (auto& j : net.junctions) {
        auto it = demand_sections.find(j.id);
        // The [DEMANDS] total replaces the junction line's demand before conversion, since both
        // are in file units.
        if (it != demand_sections.end()) j.demand = it->second;
        j.elevation *= u.length;
        j.demand *= u.flow;
    }
    for (auto& r : net.reservoirs) r.second *= u.length;
    for (auto& p : net.pipes) {
        p.length *= u.length;
        // Roughness is not converted: a Hazen-Williams C has no units.
        p.diameter *= u.diam;
        auto it = status.find(p.id);
        if (it != status.end()) p.status = it->second;
    }
    for (const std::string& s : ignored) net.notes.push_back("INP の " + s + " は使いません");
    return net;
}

// Writes LPS with metres and millimetres, so parse_inp reads it back with factors of 1; each pipe
// gets minor loss 0 and Open whatever its fields hold, and valve lines are written as given.
std::string write_inp(const InpNetwork& net, const std::vector<std::string>& header_comments,
                      const std::vector<std::string>& valve_lines) {
    std::ostringstream o;
    // The shortest text that reads back to the same value; a value that came
    // from a single-precision item is written as that float (247.22, not
    // 247.2200012).
    auto f = [](double v) {
        char buf[64];
        const float as_float = static_cast<float>(v);
        // A float value stored in a double round-trips: 247.22f widens to 247.220001220703125,
        // narrows back equal and prints as "247.22". A double 0.1 does not survive the float and
        // prints as its own shortest text.
        const auto r = static_cast<double>(as_float) == v
                           ? std::to_chars(buf, buf + sizeof buf, as_float)
                           : std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    };
    // Written as ';' lines ahead of [TITLE], so a reader takes them as comments.
    for (const std::string& c : header_comments) o << "; " << c << '\n';
    o << "[TITLE]\n" << net.title << "\n\n[JUNCTIONS]\n;ID\tElev\tDemand\n";
    for (const auto& j : net.junctions)
        o << j.id << '\t' << f(j.elevation) << '\t' << f(j.demand) << '\n';
    o << "\n[RESERVOIRS]\n;ID\tHead\n";
    for (const auto& r : net.reservoirs) o << r.first << '\t' << f(r.second) << '\n';
    o << "\n[PIPES]\n;ID\tNode1\tNode2\tLength\tDiameter\tRoughness\tMinorLoss\tStatus\n";
    for (const auto& p : net.pipes)
        o << p.id << '\t' << p.from << '\t' << p.to << '\t' << f(p.length) << '\t' << f(p.diameter)
          << '\t' << f(p.roughness) << "\t0\tOpen\n";
    if (!valve_lines.empty()) {
        o << "\n[VALVES]\n;ID\tNode1\tNode2\tDiameter\tType\tSetting\tMinorLoss\n";
        for (const auto& v : valve_lines) o << v << '\n';
    }
    o << "\n[OPTIONS]\nUnits\tLPS\nHeadloss\tH-W\n\n[COORDINATES]\n;Node\tX-Coord\tY-Coord\n";
    for (const auto& [id, x, y] : net.coordinates) o << id << '\t' << f(x) << '\t' << f(y) << '\n';
    o << "\n[END]\n";
    return o.str();
}

}  // namespace pna::prep
