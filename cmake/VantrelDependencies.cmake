# The outside libraries the engine calls. SDL3 comes from the project's own
# dependency cache (scripts/setup-deps.sh); the rest are Debian packages.
if(NOT DEFINED VANTREL_DEPS)
  if(DEFINED ENV{VANTREL_DEPS})
    set(VANTREL_DEPS "$ENV{VANTREL_DEPS}")
  else()
    set(VANTREL_DEPS "$ENV{HOME}/.cache/vantrel-deps")
  endif()
endif()
list(APPEND CMAKE_PREFIX_PATH "${VANTREL_DEPS}/sdl3")

find_package(SDL3 3.2 REQUIRED CONFIG COMPONENTS SDL3-shared)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(OpenAL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)

# SDL3 lives outside the system folders: let programs find it at run time.
set(CMAKE_BUILD_RPATH "${VANTREL_DEPS}/sdl3/lib")
set(CMAKE_INSTALL_RPATH "${VANTREL_DEPS}/sdl3/lib")
