// Photo metadata of JPEG files: the EXIF orientation, the embedded ICC profile, and the
// copying of a source photo's metadata into the JPEG file written from it.
//
// This is the only part of the program that uses Exiv2. No Exiv2 type crosses this
// interface and no exception leaves it: a file that Exiv2 cannot read or write gives
// false and an error text for that file. Exiv2's own log output is muted, so nothing
// of it reaches the terminal.
//
// Pixels are never touched here: the JPEG data is written by FreeImage, and this
// module only replaces the metadata segments around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What an output file carries of its source's metadata.
enum class MetadataMode {
    None,     // nothing: the file as FreeImage wrote it (JFIF header only)
    Profile,  // the ICC colour profile only, byte for byte
    All,      // EXIF, XMP, IPTC, the JPEG comment and the ICC profile
};

// "none", "profile", "all": the words of the command line and the settings.
const char* metadataModeName(MetadataMode mode);
// Parses one of those words (exactly, lower case); false leaves mode unchanged.
bool parseMetadataMode(const std::string& text, MetadataMode& mode);

struct CPhotoMetadata {
    int orientation = 1;              // EXIF orientation 1..8; 1 when absent or out of range
    std::vector<uint8_t> iccProfile;  // the embedded ICC profile; empty when there is none
};

// Reads the orientation and the ICC profile of an image file (any format Exiv2 knows).
// False with the reason in *error (when error is not null) when the file cannot be read;
// out is then left at its defaults.
bool readPhotoMetadata(const std::string& path, CPhotoMetadata& out, std::string* error);

// The orientation held in the payload of a JPEG APP1 Exif segment (the bytes after the
// two length bytes: "Exif", two bytes, then the TIFF structure). 1 when the payload is
// not Exif, holds no orientation, holds a value outside 1..8, or cannot be parsed.
int exifOrientationFromApp1(const uint8_t* payload, size_t size);

// Gives the JPEG file at outputPath, just written from the image at sourcePath, the
// source's metadata that mode asks for. The file is rewritten in place, so call it on
// the temporary file before that is moved to its final name.
//   None:    the file is left as it is (not even opened).
//   Profile: the source's ICC profile, unchanged; any other metadata segment of the
//            output is removed. A source without a profile leaves the output as it is.
//   All:     the source's EXIF, XMP, IPTC, JPEG comment and ICC profile, with these
//            changes: the EXIF thumbnail and every thumbnail tag are dropped (and the
//            XMP thumbnails); the orientation (EXIF and XMP) is set to 1 when
//            orientationApplied, else kept; the pixel-dimension tags present
//            (PixelXDimension/PixelYDimension, ImageWidth/ImageLength) are set to
//            newWidth x newHeight.
// False with the reason in *error when the source cannot be read ("reading the source:
// ...", the output is then left untouched) or the output cannot be read or written
// ("writing the output: ...", the file may then be damaged, so discard it).
bool writePhotoMetadata(const std::string& sourcePath, const std::string& outputPath,
                        MetadataMode mode, bool orientationApplied, int newWidth, int newHeight,
                        std::string* error);
