/*
 * Converts between PNG or JPEG bytes, pictures and UI textures, and samples pictures for resizing.
 * Decode picks the codec by the leading bytes and has the size checked by WithinBudget before
 * pixel memory is reserved; the encoders check that the buffer fits the dimensions before a
 * library reads it. Pictures store the top row first and textures the bottom row first, so
 * ToTexture and FromTexture both turn the rows over. libjpeg errors leave through longjmp and come
 * out as false, while libpng reports failure by its return value.
 */
#include "host/Picture.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/AppConfig.h"

namespace PictureCodec {
namespace {

bool isPng(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool isJpeg(const std::vector<std::uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

std::optional<Picture> decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified interface requires a zeroed structure with the version filled in before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    // Reads the header only; the size is checked before the pixels get any memory.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // This must be read before format is overwritten below: until then it describes the file,
    // afterwards the layout wanted. Greyscale and palette images are expanded to RGB or RGBA by
    // that request.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!WithinBudget(image.width, image.height, alpha ? 4 : 3)) {
        // After a successful begin the image owns libpng's reading state, so an early return has
        // to free it. A finished read releases it by itself.
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height),
                    alpha ? Picture::Format::RGBA32 : Picture::Format::RGB24);
    // A row stride of 0 means tightly packed rows from the top down, which is how Picture stores
    // them. The background may be null because alpha is kept when the file has it, and the colour
    // map because the output is not indexed.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError {
    // Must stay the first member: jpegErrorExit casts libjpeg's pointer to this manager back to
    // the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
// Replaces the default handler, which prints to stderr.
void jpegSilent(j_common_ptr) {}

// libjpeg only warns when the data ends early, whether at the end of the bytes or at a marker
// in the middle of a scan, and fills the rest of the picture with grey: that is a cut-off
// photo, not the photo, so it fails at once. Other warnings (stray bytes between markers,
// which some cameras write) leave a complete picture.
void jpegWarningIsFatalWhenTruncated(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages, so the sign test leaves
    // traces alone.
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        jpegErrorExit(cinfo);
}

// Kept out of the functions that call setjmp, so no object with a destructor lives across it.
bool decodeJpegInto(const std::vector<std::uint8_t>& bytes, Picture& picture) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegSilent;
    err.mgr.emit_message = jpegWarningIsFatalWhenTruncated;
    std::uint8_t* rowsBase = nullptr;
    // Set before the first libjpeg call that can fail. Any later fatal error, and a truncation
    // warning, arrives here as a second return with a nonzero value.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Without scaling the output has the header's size; jpeg_start_decompress allocates for it.
    if (!WithinBudget(cinfo.image_width, cinfo.image_height, 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to stand between reading the header, which sets a default, and the start of
    // decompression. Greyscale and YCbCr photos are converted; for a colour space libjpeg cannot
    // turn into RGB, the start fails through the error handler.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The buffer below has 3 bytes per pixel, and libjpeg would write past a row with more
    // components.
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.format = Picture::Format::RGB24;
    picture.pixels.resize(std::size_t(picture.width) * picture.height * 3);
    rowsBase = picture.pixels.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew on
        // each pass.
        JSAMPROW row = rowsBase + std::size_t(cinfo.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool encodeJpegInto(const Picture& picture, int quality, unsigned char*& out, unsigned long& outSize) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The caller passes a null buffer and size 0, which tells libjpeg to allocate the memory with
    // malloc and enlarge it as needed. EncodeJpeg owns the result and frees it.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.channels();
    // libjpeg-turbo reads RGBA rows directly and drops the alpha byte.
    cinfo.in_color_space = picture.format == Picture::Format::RGBA32 ? JCS_EXT_RGBA : JCS_RGB;
    // The defaults depend on in_color_space, so that is set earlier, and they reset the
    // quantisation tables, so the quality is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(picture.width) * picture.channels();
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast is needed only because libjpeg's row type is not const; compression just reads
        // the row.
        JSAMPROW row = const_cast<std::uint8_t*>(picture.pixels.data()) + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// The codecs get a bare pointer and the dimensions, so a buffer shorter than they imply would be
// read past its end.
bool wellFormed(const Picture& p) {
    return !p.empty() && p.pixels.size() == std::size_t(p.width) * p.height * p.channels();
}

}  // namespace

bool WithinBudget(std::uint64_t width, std::uint64_t height, int channels) {
    // Picture keeps its sides as int, so a larger value could not be stored after the callers'
    // casts.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return false;
    std::uint64_t pixels = 0;
    std::size_t bytes = 0;
    // A pixel count equal to the limit still passes. The byte count must also fit size_t: 4032 x
    // 3024 with 3 channels is 12192768 pixels and 36578304 bytes.
    return !__builtin_mul_overflow(width, height, &pixels) && pixels <= AppConfig::maxPicturePixels() &&
           !__builtin_mul_overflow(pixels, static_cast<std::uint64_t>(channels), &bytes);
}

std::optional<Picture> Decode(const std::vector<std::uint8_t>& bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (isJpeg(bytes)) {
        // A failed decode can leave this picture partly filled, so it is dropped and the result is
        // empty.
        Picture picture;
        if (decodeJpegInto(bytes, picture)) return picture;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    if (!wellFormed(picture)) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = picture.format == Picture::Format::RGBA32 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null target libpng only reports the size needed. The second call writes into a buffer
    // of that size and sets size to the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality) {
    if (!wellFormed(picture)) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeJpegInto(picture, quality, buffer, size);
    std::vector<std::uint8_t> out;
    if (ok && buffer) out.assign(buffer, buffer + size);
    // The buffer came from malloc inside libjpeg, so it needs free; freeing null does nothing.
    std::free(buffer);
    return out;
}

void SampleBilinear(const Picture& picture, double u, double v, std::uint8_t* out) {
    const int n = picture.channels();
    // The picture must not be empty, or the upper bound would be -1, below the lower one. With a
    // width of 4, u = 0.5 gives x = 2, and u = 1 gives 4, which is held at the last column, 3.
    const double x = std::clamp(u * picture.width, 0.0, double(picture.width - 1));
    const double y = std::clamp(v * picture.height, 0.0, double(picture.height - 1));
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    // In the last column or row the neighbour is the pixel itself, so nothing outside the buffer
    // is read.
    const int x1 = std::min(x0 + 1, picture.width - 1);
    const int y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [&](int px, int py) { return picture.pixels.data() + (std::size_t(py) * picture.width + px) * n; };
    const std::uint8_t* p00 = at(x0, y0);
    const std::uint8_t* p10 = at(x1, y0);
    const std::uint8_t* p01 = at(x0, y1);
    const std::uint8_t* p11 = at(x1, y1);
    for (int c = 0; c < n; ++c) {
        // Blends along x in both rows, then between the rows: 100 and 200 at fx 0.25 give 125, and
        // with 225 below at fy 0.5 the result is 175. A blend stays between its inputs, so the
        // cast to a byte cannot wrap.
        const double top = p00[c] + (p10[c] - p00[c]) * fx;
        const double bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
    }
}

void ToTexture(const Picture& picture, platform::ui::Texture& texture) {
    const int n = picture.channels();
    std::vector<std::uint8_t> rgba(std::size_t(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        // The picture's top row is the texture's last.
        const std::uint8_t* src = picture.pixels.data() + std::size_t(y) * picture.width * n;
        // With a height of 3, picture row 0 lands in texture row 2 and row 2 in row 0. The target
        // always has 4 bytes per pixel, whatever n is.
        std::uint8_t* dst = rgba.data() + std::size_t(picture.height - 1 - y) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x, src += n, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = n == 4 ? src[3] : 255;
        }
    }
    texture.load(picture.width, picture.height, std::move(rgba));
    texture.apply();
}

// The reverse of ToTexture. Both sides have 4 bytes per pixel, so whole rows can be copied, and
// the result is RGBA even for an opaque texture.
Picture FromTexture(const platform::ui::Texture& texture) {
    Picture picture(texture.width(), texture.height(), Picture::Format::RGBA32);
    const std::size_t stride = std::size_t(texture.width()) * 4;
    for (int y = 0; y < texture.height(); ++y)
        std::memcpy(picture.pixels.data() + std::size_t(texture.height() - 1 - y) * stride,
                    texture.rgba().data() + std::size_t(y) * stride, stride);
    return picture;
}

bool LoadImage(platform::ui::Texture& texture, const std::vector<std::uint8_t>& bytes) {
    const auto picture = Decode(bytes);
    // Returning before ToTexture leaves the texture as it was when the bytes cannot be decoded.
    if (!picture) return false;
    ToTexture(*picture, texture);
    return true;
}

}  // namespace PictureCodec
