/*
 * Supplies Run's default clock: the local wall time as HH:MM:SS.
 */
#include "model/run.h"

#include <ctime>

namespace pna {

std::string system_time_of_day() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

}  // namespace pna
