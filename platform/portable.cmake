# The static copies a program that travels links with (the player, through
# the VORLIX_PORTABLE target property): at load time it needs only the C
# library's own libraries. SDL2 is built once from Debian's source package of
# the installed version (scripts/sdl-static) and kept under VORLIX_DEPS_DIR;
# FreeType, libpng, zlib, brotli and libjpeg-turbo (with its SIMD code) come
# as the static libraries of their -dev packages. The desktop's own services
# (X11, Wayland, D-Bus, OpenGL, fontconfig, GStreamer) are loaded at run time.
set(vorlix_portable_default ON)
if(VORLIX_SANITIZE OR VORLIX_TSAN OR VORLIX_FUZZ)
  set(vorlix_portable_default OFF)  # the sanitizer runtimes are shared libraries
endif()
option(VORLIX_PORTABLE_PLAYER "Link the player so that it needs only the C library at load time"
  ${vorlix_portable_default})
set(VORLIX_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH "Where the static SDL2 build is kept")

add_library(vorlix_portable_libs INTERFACE)
if(VORLIX_PORTABLE_PLAYER)
  set(sdl_static ${VORLIX_DEPS_DIR}/sdl2/install/lib/libSDL2.a)
  add_custom_target(vorlix_sdl_static
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/sdl-static ${VORLIX_DEPS_DIR}/sdl2
    BYPRODUCTS ${sdl_static}
    COMMENT "SDL2 as a static library (built once, then reused)"
    USES_TERMINAL VERBATIM)
  set(static_libs "")
  foreach(lib jpeg freetype png16 brotlidec brotlicommon z)
    find_library(VORLIX_STATIC_${lib} NAMES lib${lib}.a REQUIRED)
    list(APPEND static_libs ${VORLIX_STATIC_${lib}})
  endforeach()
  add_dependencies(vorlix_portable_libs vorlix_sdl_static)
  target_link_libraries(vorlix_portable_libs INTERFACE ${sdl_static} ${static_libs} m rt Threads::Threads
    ${CMAKE_DL_LIBS})
  # An optimised player is handed on without its symbol table (about 0.9 MB).
  target_link_options(vorlix_portable_libs INTERFACE -static-libstdc++ -static-libgcc
    $<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
