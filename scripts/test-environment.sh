# Sourced by the scripts that run the tests: the environment they run in and
# the X server that ctest runs under (each display test starts one of its
# own as well). Sound tests use OpenAL's null device.
export ALSOFT_DRIVERS=null
export SDL_VIDEO_DRIVER=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
TEST_X_SERVER=(xvfb-run -a -s "-screen 0 1024x768x24")
