#ifndef BASELIB_CORE_TIMEUNITS_H
#define BASELIB_CORE_TIMEUNITS_H

// Times are counted in milliseconds; keys, cvars and file formats give many
// periods in seconds. MS_PER_SECOND and MS_TO_SECONDS convert such periods,
// MSEC_PER_SECOND whole seconds of integer times.
constexpr float MS_PER_SECOND = 1000.0f;
constexpr float MS_TO_SECONDS = 0.001f;
constexpr int MSEC_PER_SECOND = 1000;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MSEC_PER_MINUTE = MSEC_PER_SECOND * SECONDS_PER_MINUTE;

#endif
