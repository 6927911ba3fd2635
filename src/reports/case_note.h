// The note of a case under its name line: written once, on the first page the
// report gives the case.
#pragma once

#include "model/run.h"

namespace pna {

inline void write_case_note(Run& run) {
    Tables& d = run.tables;
    if (d.case_state.case_note.empty()) return;
    run.out.report_line(d.case_state.case_note);
    d.case_state.case_note.clear();
}

}  // namespace pna
