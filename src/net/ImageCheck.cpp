#include "net/ImageCheck.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "data/AppConfig.h"

namespace ImageCheck {
namespace {

// The image helpers' budget: a picture they would refuse is no picture the app can show, and
// the check must not take the device's memory for it either. Asked of the header, before
// anything is allocated for the pixels.
bool withinBudget(unsigned long long width, unsigned long long height) {
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX &&
           width * height <= AppConfig::maxPicturePixels();
}

bool decodePng(const std::string& bytes, Size& size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!withinBudget(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // Grey, one byte a pixel: every row is still inflated and filtered, at the least memory.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    if (ok) size = Size{static_cast<int>(image.width), static_cast<int>(image.height)};
    png_image_free(&image);
    return ok;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFatal(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// libjpeg fills a picture whose data ends early with grey and only warns, whether the bytes
// run out or a marker comes in the middle of a scan; a cut-off download is not the photo, so
// that warning fails the check at once. Other warnings (stray bytes between markers, which
// some cameras write) leave a complete picture.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        jpegFatal(info);
}

// Plain C types only between setjmp and a longjmp out of libjpeg: nothing with a destructor.
bool decodeJpeg(const unsigned char* data, unsigned long length, int* width, int* height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFatal;
    errors.manager.emit_message = jpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), length);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!withinBudget(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                 info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    const bool complete = *width > 0 && *height > 0;
    jpeg_destroy_decompress(&info);
    return complete;
}

}  // namespace

std::optional<Size> decodedSize(const std::string& bytes) {
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Size size;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) {
        if (decodePng(bytes, size)) return size;
        return std::nullopt;
    }
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF) {
        if (decodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                       &size.width, &size.height))
            return size;
    }
    return std::nullopt;
}

}  // namespace ImageCheck
