// What the command line and the window do alike around a design: the checks
// of its output, the lines that open and close it, the designed data file and
// the run that proves it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/common/run_setup.h"
#include "optimise/designed_file.h"
#include "optimise/diameter_design.h"

namespace pna {
class ScratchFolder;
}

namespace pna::app {

// The request a design searches with: a data file is searched as it is; a
// workbook through the data file made from it in a folder of its own, which
// lives as long as this object, and the pipes its 既設 columns mark join the
// existing ones.
class DesignInput {
  public:
    // Throws std::runtime_error when the workbook cannot be read or has
    // problems (each named by sheet and row).
    explicit DesignInput(const optimise::DesignRequest& asked);
    ~DesignInput();
    const optimise::DesignRequest& request() const { return request_; }

  private:
    std::unique_ptr<ScratchFolder> folder_;
    optimise::DesignRequest request_;
};

// The designed data file the window offers: beside the input, after its name
// (PROJECT.dat -> PROJECT_設計.dat).
std::filesystem::path default_designed_path(const std::filesystem::path& input);

// Why a design of `input` may not write `output`: the output is the input;
// `output_what` names the output in the sentence.
// Whether an existing output may be replaced is the caller's question
// (--force, or the window asks).
std::optional<std::string> design_output_mistake(const std::filesystem::path& input,
                                                 const std::filesystem::path& output,
                                                 const std::string& output_what);

// The sentence of an output that exists already, for the terminal's refusal
// and the window's question.
std::string designed_file_exists_text(const std::filesystem::path& output);

// The line a design starts with; `how_to_stop` names what ends it early.
std::string design_start_line(const optimise::DesignRequest& request,
                              const std::string& how_to_stop);

// The diameters a design changes, by network record and slot.
optimise::RecordDiameters changed_diameters(const optimise::DesignOutcome& outcome);

// Writes the designed data file (the searched data file's bytes but the
// changed diameters), or its workbook when `output` is one (the existing
// pipes marked), and returns the line that says where it went.
std::string write_design(const optimise::DesignRequest& request,
                         const optimise::DesignOutcome& outcome,
                         const std::filesystem::path& output, bool replace);

// The run that proves a design: it reads the designed data file, checks the
// pressures, and writes the design report's sheet among its results.
void prove_design_by_run(RunSetup& setup, const std::filesystem::path& designed,
                         const optimise::DesignOutcome& outcome);

}  // namespace pna::app
