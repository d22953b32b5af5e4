# Exiv2 reads and writes photo metadata (EXIF, XMP, IPTC, ICC). Debian ships no CMake
# package for the 0.27 series, only a pkg-config file. Imported targets' include
# directories are system directories, so Exiv2's headers add no warnings of ours.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET GLOBAL exiv2)
add_library(Exiv2::Exiv2 ALIAS PkgConfig::EXIV2)
