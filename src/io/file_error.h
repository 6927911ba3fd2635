// Why an operation on a file failed, in the program's words: shared by the
// program and the modules that write files of their own.
#pragma once

#include <string>

namespace pna {

// Why an operation on a file failed, in Japanese, from an errno value.
std::string file_error_cause(int err);

}  // namespace pna
