/*
 * Checks the --design options and runs the diameter search from the command line. design_mistake
 * refuses design-only options without --design, a second data file, a missing -o, a bad seed or
 * time, an output that is the input, and an existing output without --force. run_design_command
 * builds the DesignRequest through request_of and opens the input through DesignInput. It holds an
 * InterruptionWatch only while the search runs, feeds each progress report to ProgressLine, then
 * prints the report and writes the designed file. Any exception on that path becomes exit status
 * 1, after the progress line is closed.
 */
#include "app/cli/design_command.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/common/design_setup.h"
#include "io/interruption.h"
#include "optimise/diameter_design.h"

namespace pna::app {

namespace {

// The options that belong to --design only.
constexpr Opt kDesignOnly[] = {Opt::Output,   Opt::Force,       Opt::DesignTime, Opt::DesignSeed,
                               Opt::Existing, Opt::MinDiameter, Opt::MaxDiameter};

// A seed is a whole number the generator takes.
bool is_seed(const std::string& text) {
    // parse_limit already refuses negative, non-finite and partly numeric text. The floor test
    // refuses fractions such as 1.5, and the bound is the largest 32-bit unsigned value, which
    // keeps the later cast to unsigned within range.
    const auto v = parse_limit(text);
    return v && *v == std::floor(*v) && *v <= 4294967295.0;
}

// Each dereference of a parse result relies on parse_run having checked that value with
// value_mistake. Repeated --existing lists add up, while repeated bounds, time or seed keep the
// last one given.
optimise::DesignRequest request_of(const Parsed& args, const ResultsRequest& results) {
    optimise::DesignRequest r;
    r.data_path = args.value(Opt::Design);
    // The pressure-check limits come from the results options, so the search judges designs by the
    // same limits as the run that proves them.
    r.limits = results.limits;
    for (const Given& g : args.options) {
        switch (g.spec->id) {
            case Opt::Existing: {
                const std::vector<std::string> pipes = *parse_pipe_list(g.value);
                r.existing.insert(r.existing.end(), pipes.begin(), pipes.end());
                break;
            }
            case Opt::MinDiameter:
                r.bounds.min_mm = *parse_limit(g.value);
                break;
            case Opt::MaxDiameter:
                r.bounds.max_mm = *parse_limit(g.value);
                break;
            case Opt::DesignTime:
                r.search.time_limit = *parse_limit(g.value);
                break;
            case Opt::DesignSeed:
                // design_mistake has passed this value through is_seed, so it is a whole number
                // that fits the cast.
                r.search.seed = static_cast<unsigned>(*parse_limit(g.value));
                break;
            default:
                break;
        }
    }
    return r;
}

// The progress on one line of a terminal, rewritten in place; elsewhere a
// line now and then.
class ProgressLine {
  public:
    // Decided once. A terminal gets one line rewritten in place, and a pipe or file gets
    // occasional whole lines.
    ProgressLine() : terminal_(isatty(STDOUT_FILENO) == 1) {}
    void show(const optimise::SearchProgress& p) {
        const std::string line = optimise::progress_line(p);
        if (terminal_) {
            // The carriage return goes back to the start of the line, and ESC [K clears whatever a
            // longer earlier line left past the new end.
            std::cout << '\r' << line << "\x1b[K" << std::flush;
            shown_ = true;
        } else if (!p.stage.empty() || ++count_ % 20 == 0) {
            std::cout << line << '\n' << std::flush;
        }
    }
    void end() {
        // Ends a rewritten line so that later output starts on a fresh line. shown_ only becomes
        // true on a terminal, so a file gets no blank line.
        if (shown_) std::cout << '\n';
        shown_ = false;
    }

  private:
    bool terminal_;
    bool shown_ = false;
    long count_ = 0;
};

}  // namespace

// Without --design, the first design-only option found in kDesignOnly is named. With it, the
// checks run in order and only the first failing one is reported.
std::optional<std::string> design_mistake(const Parsed& args) {
    if (!args.has(Opt::Design)) {
        for (const Opt o : kDesignOnly)
            if (args.has(o))
                return std::string(option(o, Mode::Run).name) + " は --design とともに使います";
        return std::nullopt;
    }
    if (!args.operands.empty())
        return "--design のデータファイルのほかにデータファイルは指定できません";
    if (args.value(Opt::Output).empty()) return "--design には -o 設計データファイルが必要です";
    if (args.has(Opt::DesignSeed) && !is_seed(args.value(Opt::DesignSeed)))
        return "--design-seed の値 " + args.value(Opt::DesignSeed) +
               " は 0 以上の整数ではありません";
    // parse_run has already checked that the value parses as a limit, so the dereference holds.
    // The test here adds the refusal of zero.
    if (args.has(Opt::DesignTime) && !(*parse_limit(args.value(Opt::DesignTime)) > 0))
        return "--design-time には 0 より大きい秒数を指定してください";
    const std::filesystem::path output = args.value(Opt::Output);
    if (auto mistake =
            design_output_mistake(args.value(Opt::Design), output, "設計データファイル (-o)"))
        return mistake;
    // The error_code overload keeps exists from throwing. An error reads as no file, and the write
    // itself meets the problem later.
    std::error_code ec;
    if (std::filesystem::exists(output, ec) && !args.has(Opt::Force))
        return designed_file_exists_text(output) + "。置き換えるときは --force を付けてください";
    return std::nullopt;
}

std::variant<optimise::DesignOutcome, int> run_design_command(const Parsed& args,
                                                              const ResultsRequest& results) {
    // Built before the try, from options that design_mistake and parse_run have already checked.
    const optimise::DesignRequest request = request_of(args, results);
    const std::string output = args.value(Opt::Output);
    ProgressLine progress;
    std::cout << design_start_line(request, "Ctrl+C") << '\n';
    try {
        // Built inside the try, so an unreadable workbook becomes status 1. It must outlive the
        // search and write_design, because for a workbook its scratch folder holds the data file
        // that input.request() points to.
        const DesignInput input(request);
        optimise::DesignOutcome outcome;
        {
            // Ctrl+C ends the search with the best design found; the watch
            // then forgets it, and the designed file is written and calculated.
            const InterruptionWatch watch;
            outcome = optimise::design_diameters(
                input.request(),
                [&progress](const optimise::SearchProgress& p) { progress.show(p); }, nullptr);
        }
        // Closes the rewritten progress line before the report lines follow.
        progress.end();
        for (const std::string& line : optimise::design_report(outcome)) std::cout << line << '\n';
        std::cout << write_design(input.request(), outcome, output, args.has(Opt::Force)) << '\n';
        return outcome;
    } catch (const std::exception& e) {
        // Closes an unfinished progress line so that the error message starts a line of its own.
        progress.end();
        std::cerr << "pna: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace pna::app
