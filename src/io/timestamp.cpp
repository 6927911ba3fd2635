/*
 * Formats the run's time, taken from SOURCE_DATE_EPOCH in UTC when that holds a whole non-negative
 * number, else from the clock in local time.
 */
#include "io/timestamp.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pna {

std::string run_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    long long seconds = 0;
    const char* end = epoch ? epoch + std::strlen(epoch) : nullptr;
    // "12abc" stops parsing at 'a' and "-5" is negative, so both fall back to the clock.
    if (epoch && *epoch && std::from_chars(epoch, end, seconds).ptr == end && seconds >= 0) {
        now = static_cast<std::time_t>(seconds);
        gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &parts);
    return buf;
}

}  // namespace pna
