// The flow solution: loop incidence, the case loop and its flow stages.
#pragma once

namespace pna {

struct Run;

void vemra_sub13(Run& run);  // loop incidence
void vemra_sub14(Run& run);  // calculation case loop

}  // namespace pna
