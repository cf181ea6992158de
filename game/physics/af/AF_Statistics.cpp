/*
 * Keeps the one statistics record that callers share, built on first use.
 */
#include "game/physics/af/AF_Statistics.h"

void AFStatistics_t::Reset() {
    *this = AFStatistics_t();
}

AFStatistics_t& AFStatistics() {
    static AFStatistics_t statistics;
    return statistics;
}
