// Pipe type names and Hazen-Williams C of every loop section.
#pragma once

namespace pna {

struct Run;

void assign_pipe_types(Run& run);

}  // namespace pna
