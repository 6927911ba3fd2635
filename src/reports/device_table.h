// The device table of the sizing pass (増減圧): every booster pump and
// reducing valve with its upstream grade, downstream grade and change.
#pragma once

namespace pna {

struct Run;

void write_device_table(Run& run);

}  // namespace pna
