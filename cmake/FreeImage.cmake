# FreeImage and FreeImagePlus ship no CMake package on Debian: find them by hand.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
find_library(FREEIMAGEPLUS_LIBRARY freeimageplus REQUIRED)

add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

add_library(FreeImage::Plus UNKNOWN IMPORTED)
set_target_properties(FreeImage::Plus PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGEPLUS_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES FreeImage::FreeImage)
