# Every library the game links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(OGRE 1.12 REQUIRED COMPONENTS Bites Overlay)
find_package(CURL REQUIRED)
find_package(X11 REQUIRED)
find_package(SFML 2.5 REQUIRED COMPONENTS audio system)
find_package(litehtml REQUIRED)
find_package(Threads REQUIRED)
# FreeType and zlib come through CMake's own finders, never through
# pkg-config under the prefix those finders set: FindX11 runs FindFreetype,
# whose plain FREETYPE_INCLUDE_DIRS hid pkg-config's cached one on every
# configure but the first, so the second configure changed the compile
# flags and rebuilt nearly everything. zlib's finder is as often run by
# another package's.
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(OIS REQUIRED IMPORTED_TARGET OIS)
pkg_check_modules(ZZIP REQUIRED IMPORTED_TARGET zziplib)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

add_library(zelqar_deps INTERFACE)
target_link_libraries(zelqar_deps INTERFACE
  OgreMain OgreBites OgreOverlay
  PkgConfig::OIS PkgConfig::ZZIP ZLIB::ZLIB Freetype::Freetype
  sfml-audio sfml-system PkgConfig::OPENAL litehtml
  CURL::libcurl X11::X11 Threads::Threads)
