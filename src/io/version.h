// The program's version: one number for the project (CMakeLists.txt), shown
// with the commit it was built from when built from a checkout. The same text
// is in --version, the About dialog, the manual pages and the package.
#pragma once

namespace pna {

// The project's version alone, e.g. "1.0.0".
const char* version();
// The version as shown to the user, e.g. "1.0.0 (commit 4805cb1)".
const char* version_text();
// What a module must match to be loaded by this program: the version text
// and the build's configuration.
const char* build_id();

}  // namespace pna
