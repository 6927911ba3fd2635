// Support of the flow-solution tests: a run on a scripted console loaded with
// a project.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/run.h"
#include "solver/loop_incidence.h"
#include "support/report_recorder.h"
#include "support/sample_projects.h"

namespace pna::test {

// A run whose tables hold the project as the readers leave it, with the loop
// incidence established. The stages of a case may write to the report (the
// diameter study of the sizing pass, the cost): it goes to a report file.
struct SolverRun : ReportFileRun {
    explicit SolverRun(const Project& p, bool incidence = true) {
        load_project(run, p);
        if (incidence) build_loop_incidence(run);
    }
    Tables& d = run.tables;
    // Progress lines written so far.
    const std::vector<std::string>& lines() const { return console.lines; }
};

}  // namespace pna::test
