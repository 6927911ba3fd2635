/*
 * Builds data-file text for the reader tests from a FileShape. build_sections turns the shape into
 * named sections of a title, a "*" line and body rows. join_sections joins them with CRLF and can
 * stop partway through one section. run_keeping writes the text as PNA.DAT in a temporary
 * directory and runs only the readers against scripted answers. lines_before_closing trims the
 * captured output.
 */
#include "input/data_builder.h"

#include <fstream>

#include "engine/driver.h"

namespace pna::test {

namespace {
std::string list(int n, const std::string& value) {
    std::string s;
    // list(3, "x") gives "x,x,x"; n of 0 or less gives an empty string.
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + value;
    return s;
}
// n values: the first, then n - 1 times the rest.
std::string values(int n, const std::string& first, const std::string& rest) {
    // values(3, "0", "100") gives "0,100,100"; values(1, "0", "100") gives just "0".
    return n <= 0 ? std::string() : first + (n > 1 ? "," + list(n - 1, rest) : std::string());
}
}  // namespace

std::vector<Section> build_sections(const FileShape& s) {
    const bool agri = s.kind == 2;
    // An agricultural shape (kind 2) writes one case more than s.cases, so cases = 2 gives the
    // names "P,C1,C2,C3".
    const int cases = agri ? s.cases + 1 : s.cases;
    // Network rows have 15 fields, except for kind 1 with no pipe types, which uses the 12-field
    // form.
    const bool form_b = !(s.kind == 1 && s.types == 0);
    std::vector<Section> v;
    auto add = [&](std::string name, std::string title, std::vector<std::string> body) {
        v.push_back({std::move(name), {std::move(title), "*"}, std::move(body)});
    };
    // The fields here are kind, types, 2, flow, dmode, six fixed values, check, 0 and 1.
    add("制御レコード1", "control record 1, kind types sizes flow diameter ...",
        {std::to_string(s.kind) + "," + std::to_string(s.types) + ",2," + std::to_string(s.flow) +
         "," + std::to_string(s.dmode) + ",50,0,0,3,1," + std::to_string(s.check) + ",0,1"});
    add("制御レコード2", "control record 2",
        {"0.001,50,45," + std::to_string(s.cases) + "," + std::to_string(s.misc) + "," +
         std::to_string(s.adjust)});
    if (s.kind == 1 && s.flow != 1) {
        add("給水量パラメータ", "unit supply, peak ratio, rows", {"250,1.8,2"});
        add("時間係数表", "population, ratio", {"0,2.0", "1000,1.3"});
    }
    if (agri) {
        add("農水パラメータ", "sprinkling, pipe water, sources, soils",
            {"0.8,0," + std::to_string(s.secondary) + ",2"});
        if (s.flow != 1) {
            add("土壌名", "soil names", {"SAND,CLAY"});
            add("代かき減水深", "puddling", {"150,120"});
            add("管理減水深", "management", {"20,15"});
            add("普通期減水深", "ordinary", {"10,8"});
        }
        if (s.secondary > 0) {
            std::vector<std::string> body;
            for (int k = 1; k <= s.secondary; ++k)
                body.push_back("2," + list(cases - 1, "1.5") + ",3.5");
            add("副水源", "secondary sources", body);
        }
    }
    {
        std::string names = "P";
        for (int c = 1; c <= cases; ++c) names += ",C" + std::to_string(c);
        add("事業名・ケース名", "names", {names});
    }
    // Pipe-type sections are skipped only for kind 1 with no types, and C values are written only
    // when kind is not 1.
    if (s.kind != 1 || s.types > 0) {
        std::string names;
        for (int t = 1; t <= s.types; ++t) names += (t > 1 ? ",T" : "T") + std::to_string(t);
        add("管種名", "pipe types", {names});
        if (s.kind != 1) add("Ｃ値", "C values", {values(s.types, "130", "110")});
        add("管種最小口径", "type minimum", {values(s.types, "0", "100")});
        add("管種最大口径", "type maximum", {values(s.types, "100", "1000")});
    }
    {
        std::string r1 = "100", r2 = "150";
        // The loop writes types + 1 price columns, one for no type and one per type; types = 2
        // gives "100,5000,5001,5002".
        for (int t = 0; t <= s.types; ++t) {
            r1 += "," + std::to_string(5000 + t);
            r2 += "," + std::to_string(7000 + t);
        }
        add("単価表", "unit prices", {r1, r2});
    }
    if (s.dmode == 0) {
        add("口径帯最小", "band minima", {"0,125"});
        add("口径帯最大", "band maxima", {"125,175"});
        add("仮口径", "provisional diameters", {list(cases, "100")});
        // Every case gets a gradient of 5 except the last one, which gets 3.
        add("仮動水勾配", "provisional gradients", {list(cases - 1, "5") + ",3"});
    }
    if (form_b) {
        add("管網データ", "network",
            {"1,2,,,150,0,0,100,0,0,1,0,0,0,1", "2,3,,,100,0,0,80,0,0,0,0,0,1,1",
             "3,,,,0,0,0,0,0,0,0,0,0,1,0", "E,,,,0,0,0,0,0,0,0,0,0,0,0"});
    } else {
        add("管網データ", "network",
            {"1,2,,,150,0,0,100,0,0,0,1", "2,3,,,100,0,0,80,0,0,1,1", "3,,,,0,0,0,0,0,0,1,0",
             "E,,,,0,0,0,0,0,0,0,0"});
    }
    add("管網リスト", "loops", {"1,2,3", "E"});
    // Flow 1 writes only node flows, flow 0 writes only node data, and any other value such as 2
    // writes both.
    if (s.flow != 1) {
        if (agri)
            add("節点データ", "node data", {"1,0,30,0,0", "2,1000,25,0,1", "3,500,21.5,2,0"});
        else
            add("節点データ", "node data", {"1,0,0,0,30,0", "2,100,10,0,25,0", "3,50,5,0,21.5,0"});
    }
    if (s.flow != 0) {
        add("節点流量", "node flows",
            {"1,30," + list(cases, "0"), "2,25," + list(cases, "1.5"),
             "3,21.5," + list(cases - 1, "1") + ",0.9"});
    }
    if (s.flow != 1 && s.misc > 0) {
        std::vector<std::string> kinds;
        for (int k = 1; k <= s.misc; ++k) kinds.push_back("K" + std::to_string(k) + ",250");
        add("雑給水種別", "misc kinds", kinds);
        add("節点別雑給水", "misc per node",
            {"1," + list(s.misc, "0"), "2," + list(s.misc, "0"), "3," + list(s.misc, "3")});
    }
    if (s.adjust > 0) add("加減圧節点", "adjustment nodes", {"3,-35"});
    return v;
}

std::string join_sections(const std::vector<Section>& sections, size_t cut, size_t keep_lines) {
    std::string text;
    // Sections before cut are written whole. Section cut keeps its header and only its first
    // keep_lines body rows; cut = 1 with keep_lines = 0 ends the text just after the header of
    // section 1.
    for (size_t i = 0; i < sections.size() && i <= cut; ++i) {
        for (const auto& l : sections[i].header) text += l + "\r\n";
        for (size_t k = 0; k < sections[i].body.size() && (i < cut || k < keep_lines); ++k)
            text += sections[i].body[k] + "\r\n";
    }
    return text;
}

KeptRun run_keeping(const std::string& data_text, std::deque<Answer> answers) {
    TempDir dir;
    // The file is written in binary mode so the CRLF line ends reach the reader unchanged.
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << data_text;
    KeptRun k;
    k.console = std::make_unique<ScriptedConsole>(std::move(answers));
    // The console is built first and stored in the KeptRun alongside the run, because the run is
    // constructed from it.
    k.run = std::make_unique<Run>(*k.console);
    k.run->tables.data_path = (dir / "PNA.DAT").string();
    k.run->out.set_workdir(dir.path());
    // A fixed clock keeps the timestamps in the output the same on every run.
    k.run->clock = [] { return std::string("12:34:56"); };
    k.run->calculate = false;  // the readers only
    k.end = execute_run(*k.run);
    return k;
}

std::vector<std::string> lines_before_closing(const std::vector<std::string>& lines, size_t first) {
    size_t end = lines.size();
    for (size_t i = first; i < lines.size(); ++i)
        if (lines[i].rfind("         計算開始時間   =  ", 0) == 0) {
            // The match and the four lines before it are dropped. When no such line is found,
            // everything from first onward is kept.
            end = i - 4;
            break;
        }
    return std::vector<std::string>(lines.begin() + static_cast<long>(first),
                                    lines.begin() + static_cast<long>(end));
}

}  // namespace pna::test
