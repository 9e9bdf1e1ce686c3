# The web build's libraries: emscripten builds of SDL2, SDL2_mixer, SQLite, Bullet and Recast from
# Debian's sources (scripts/setup-web puts them in KINHOLD_WEB_PREFIX), and the header-only ones as
# Debian installs them, linked into that prefix one folder each.
set(KINHOLD_WEB_PREFIX "$ENV{HOME}/.cache/kinhold-web/prefix" CACHE PATH "Where scripts/setup-web installed the web libraries")
if(NOT EXISTS "${KINHOLD_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${KINHOLD_WEB_PREFIX}: run scripts/setup-web")
endif()
set(web_inc "${KINHOLD_WEB_PREFIX}/include")
set(web_lib "${KINHOLD_WEB_PREFIX}/lib")

function(kinhold_web_lib target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
    INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
endfunction()

kinhold_web_lib(SQLite::SQLite3 INCLUDES "${web_inc}" LIBS "${web_lib}/libsqlite3.a")
kinhold_web_lib(fmt::fmt INCLUDES "${web_inc}" DEFINES FMT_HEADER_ONLY)
# spdlog without its compiled library is header-only; Debian's spdlog uses the separate fmt.
kinhold_web_lib(spdlog::spdlog INCLUDES "${web_inc}" DEFINES SPDLOG_FMT_EXTERNAL LIBS fmt::fmt)
kinhold_web_lib(nlohmann_json::nlohmann_json INCLUDES "${web_inc}")
kinhold_web_lib(glm::glm INCLUDES "${web_inc}")
kinhold_web_lib(CLI11::CLI11 INCLUDES "${web_inc}")
add_library(Threads::Threads INTERFACE IMPORTED)
kinhold_web_lib(PkgConfig::BULLET INCLUDES "${web_inc}/bullet" LIBS "${web_lib}/libBullet.a")
kinhold_web_lib(PkgConfig::STB INCLUDES "${web_inc}/stb;${web_inc}")
foreach(lib Recast Detour DetourCrowd)
  kinhold_web_lib(Recast::${lib} INCLUDES "${web_inc}" LIBS "${web_lib}/lib${lib}.a")
endforeach()
kinhold_web_lib(PkgConfig::KINHOLD_GLES OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
# -I, not a system folder: emcc puts its own SDL 1 headers on the system path ahead of ours.
kinhold_web_lib(PkgConfig::KINHOLD_SDL
  LIBS "${web_lib}/libSDL2_mixer.a;${web_lib}/libSDL2.a"
  # SDL's audio calls these JavaScript helpers; the list is in a file so no shell sees its '$'.
  OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
set_property(TARGET PkgConfig::KINHOLD_SDL PROPERTY INTERFACE_COMPILE_OPTIONS "-I${web_inc}/SDL2")
set(KINHOLD_GLES_FOUND ON)
set(KINHOLD_SDL_FOUND ON)

# libc++ 13 has only <experimental/coroutine>; web/include/coroutine brings it into std.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine
  "SHELL:-isystem ${CMAKE_SOURCE_DIR}/web/include")
add_link_options(-fexceptions)
# -O3 grows the wasm for little gain here.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
