#include "results/results_outputs.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "results/results_files.h"
#include "results/results_sheets.h"

namespace pna {

const char* const kResultsUsage =
    "  --results-xlsx ファイル    計算結果の表をブック (xlsx) に書きます\n"
    "  --results-csv フォルダ     計算結果の表を CSV (UTF-8) でフォルダに書きます\n"
    "  --pressure-check           水圧照査を行い、結果を経過に示します\n"
    "  --min-pressure MPa         最小動水圧 (水道 0.15、農水 0.05)\n"
    "  --max-pressure MPa         最大静水圧 (0.74)\n"
    "  --min-velocity m/s         最小流速 (0.3)\n"
    "  --max-velocity m/s         最大流速 (水道 3.0、農水 2.0)\n";

namespace {

std::optional<double> parse_limit(const std::string& text) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

}  // namespace

int parse_results_option(int argc, char** argv, int& i, ResultsRequest& request,
                         std::string& error) {
    std::string a = argv[i];
    std::string value;
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    static const char* const kWithValue[] = {"--results-xlsx", "--results-csv",  "--min-pressure",
                                             "--max-pressure", "--min-velocity", "--max-velocity"};
    if (name == "--pressure-check" && eq == std::string::npos) {
        request.pressure_check = true;
        return 1;
    }
    bool known = false;
    for (const char* k : kWithValue) known = known || name == k;
    if (!known) return 0;
    if (eq != std::string::npos) {
        value = a.substr(eq + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    }
    if (value.empty()) {
        error = name + " には値を指定してください";
        return -1;
    }
    if (name == "--results-xlsx") {
        request.xlsx = value;
        return 1;
    }
    if (name == "--results-csv") {
        request.csv_dir = value;
        return 1;
    }
    const auto v = parse_limit(value);
    if (!v) {
        error = name + " の値 " + value + " は 0 以上の数値ではありません";
        return -1;
    }
    if (name == "--min-pressure") request.limits.min_pressure = v;
    if (name == "--max-pressure") request.limits.max_pressure = v;
    if (name == "--min-velocity") request.limits.min_velocity = v;
    if (name == "--max-velocity") request.limits.max_velocity = v;
    request.pressure_check = true;
    return 1;
}

void attach_results_outputs(Run& run, const ResultsRequest& request) {
    if (!request.any()) return;
    run.keep_results = true;
    run.after_cases = [request](Run& r) {
        OutputChannel& out = r.out;
        const PressureCheck check =
            check_pressures(r.results, resolve_limits(r.results.project_kind, request.limits));
        out.put_blank_progress();
        for (const std::string& line : pressure_summary(check)) out.put_progress(line);
        if (request.xlsx.empty() && request.csv_dir.empty()) return;
        const std::vector<ResultSheet> sheets = results_sheets(r.results, &check);
        if (!request.xlsx.empty()) {
            write_results_xlsx(sheets, request.xlsx);
            out.put_progress("   結果のブック  " + request.xlsx.string());
        }
        if (!request.csv_dir.empty()) {
            write_results_csv(sheets, request.csv_dir);
            out.put_progress("   結果の CSV    " + request.csv_dir.string());
        }
    };
}

}  // namespace pna
