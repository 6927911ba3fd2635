// libxlsxwriter's errors in the program's words, for both xlsx modules.
#pragma once

#include <xlsxwriter.h>

#include <string>

namespace pna {

// Why libxlsxwriter could not write, in Japanese; the cause of a failed system
// call is added where the library left it in errno (clear errno before the
// call).
std::string lxw_cause(lxw_error e);

}  // namespace pna
