# Every library the game links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(OGRE 1.12 REQUIRED COMPONENTS Bites Overlay)
find_package(CURL REQUIRED)
find_package(X11 REQUIRED)
find_package(SFML 2.5 REQUIRED COMPONENTS audio system)
find_package(litehtml REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(OIS REQUIRED IMPORTED_TARGET OIS)
pkg_check_modules(ZZIP REQUIRED IMPORTED_TARGET zziplib)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

add_library(zelqar_deps INTERFACE)
target_link_libraries(zelqar_deps INTERFACE
  OgreMain OgreBites OgreOverlay
  PkgConfig::OIS PkgConfig::ZZIP PkgConfig::ZLIB PkgConfig::FREETYPE
  sfml-audio sfml-system PkgConfig::OPENAL litehtml
  CURL::libcurl X11::X11 Threads::Threads)
