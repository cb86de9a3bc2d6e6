# The static copies a program that travels links with (the player, through
# the VORLIX_PORTABLE target property): at load time it needs only the C
# library's own libraries. SDL2 is built once from Debian's source package of
# the installed version (scripts/sdl-static) and kept under VORLIX_DEPS_DIR;
# FreeType, libpng, zlib, brotli and libjpeg-turbo (with its SIMD code) come
# as the static libraries of their -dev packages. The desktop's own services
# (X11, Wayland, D-Bus, OpenGL, fontconfig, GStreamer) are loaded at run time.
# The player is linked against Debian 11's C library (scripts/glibc-sysroot,
# kept under VORLIX_DEPS_DIR), so it starts on glibc 2.31 and later.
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
      $<$<BOOL:${CMAKE_CROSSCOMPILING}>:${CMAKE_TOOLCHAIN_FILE}>
    BYPRODUCTS ${sdl_static}
    COMMENT "SDL2 as a static library (built once, then reused)"
    USES_TERMINAL VERBATIM)
  set(static_libs "")
  foreach(lib jpeg freetype png16 brotlidec brotlicommon z)
    find_library(VORLIX_STATIC_${lib} NAMES lib${lib}.a REQUIRED)
    list(APPEND static_libs ${VORLIX_STATIC_${lib}})
  endforeach()
  add_dependencies(vorlix_portable_libs vorlix_sdl_static)

  # Only the link takes the old C library: the start files and libc.so's
  # stubs come from there, so that no newer symbol version can slip in (a
  # function that glibc 2.31 lacks fails the link instead); the code itself is
  # compiled with the compiler's own headers. Threads and dlopen live in
  # libpthread and libdl there: both are kept whatever the order of what
  # needs them (the static C++ runtime comes last on the line).
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(debian_arch amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(debian_arch arm64)
  else()
    message(FATAL_ERROR "No portable player for ${CMAKE_SYSTEM_PROCESSOR}: set VORLIX_PORTABLE_PLAYER=OFF")
  endif()
  set(glibc_root ${VORLIX_DEPS_DIR}/glibc-2.31-${debian_arch}/root)
  set(glibc_libs ${glibc_root}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  add_custom_target(vorlix_glibc_sysroot
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/glibc-sysroot ${VORLIX_DEPS_DIR}/glibc-2.31-${debian_arch} ${debian_arch}
    BYPRODUCTS ${glibc_libs}/libc.so
    COMMENT "Debian 11's C library to link the player against (fetched once, then reused)"
    USES_TERMINAL VERBATIM)
  add_dependencies(vorlix_portable_libs vorlix_glibc_sysroot)
  target_link_options(vorlix_portable_libs INTERFACE --sysroot=${glibc_root} -B${glibc_libs}/ -L${glibc_libs}
    -L${glibc_root}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  target_link_libraries(vorlix_portable_libs INTERFACE ${sdl_static} ${static_libs} m rt
    "-Wl,--push-state,--no-as-needed,-lpthread,-ldl,--pop-state")
  # An optimised player is handed on without its symbol table (about 0.9 MB).
  target_link_options(vorlix_portable_libs INTERFACE -static-libstdc++ -static-libgcc
    $<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
