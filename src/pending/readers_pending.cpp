// Readers not built yet: each does nothing, so a run reads control records 1
// and 2 and the names and then closes. Remove an entry when its reader exists.
#include "input/readers.h"

namespace pna {

void vemra_sub3(Run&) {}
void vemra_sub4(Run&) {}
void vemra_sub6(Run&) {}
void vemra_sub7(Run&) {}
void vemra_sub8(Run&) {}
void vemra_sub9(Run&) {}
void vemra_sub10(Run&) {}
void vemra_sub11(Run&) {}
void vemra_sub12(Run&) {}

}  // namespace pna
