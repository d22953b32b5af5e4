/*
 * Encodes a JPEG into memory with libjpeg using the variant's options and returns its bytes. The
 * steps follow libjpeg's order: colour space before defaults, coding and sampling options after
 * them, markers only after jpeg_start_compress, then rows one at a time until the height is
 * reached.
 */
#include "tests/support/jpeg_variants.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

std::string encodeJpegVariant(const JpegVariant& v) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer and sets size as it writes; the buffer is released with
    // free once copied into the string.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(v.width);
    cinfo.image_height = JDIMENSION(v.height);
    cinfo.input_components = v.grey ? 1 : 3;
    cinfo.in_color_space = v.grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow it and precede every option below,
    // which it would otherwise overwrite.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (!v.grey) {
        // Only the luma component's factors change; chroma keeps 1x1, so 2x2 here gives 4:2:0.
        cinfo.comp_info[0].h_samp_factor = v.hSampling;
        cinfo.comp_info[0].v_samp_factor = v.vSampling;
    }
    cinfo.arith_code = v.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = v.optimize ? TRUE : FALSE;
    cinfo.restart_in_rows = v.restartRows;
    if (v.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (v.exif) {
        // "Exif\0\0" and a minimal little-endian TIFF header with no entries.
        static const unsigned char app1[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Markers can only be written between jpeg_start_compress, which emits SOI, and the first
        // scanline; APP0 + 1 is the APP1 marker.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1, sizeof app1);
    }
    const int components = v.grey ? 1 : 3;
    std::vector<unsigned char> row(size_t(v.width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < v.width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x * components + c)] =
                    v.uniform ? (unsigned char)(90 + 50 * c) : (unsigned char)((x * (3 + c) + y * (5 - c) + (x ^ y)) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}
