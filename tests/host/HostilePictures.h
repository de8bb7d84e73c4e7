#pragma once
// Pictures as a hostile server or a cut-off download would send them: real small PNG and JPEG
// files whose headers are patched to claim a huge size, cut short, or claim no size at all.
// Shared by the host's decoders' tests and the transport's image check's tests, so it uses
// the codecs directly and nothing of the app.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace hostile {

// A picture of noise-like content, so the scan data is long enough to cut in the middle.
inline std::vector<std::uint8_t> pattern(int w, int h, int channels) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * channels);
    std::uint32_t v = 12345;
    for (auto& b : px) {
        v = v * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(v >> 16);
    }
    return px;
}

inline std::string png(int w, int h, bool alpha = false) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const auto pixels = pattern(w, h, alpha ? 4 : 3);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

inline std::string jpeg(int w, int h, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    auto pixels = pattern(w, h, 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.data() + std::size_t(cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

inline void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFF);
}

// The IHDR's width and height replaced, with the chunk's CRC made right again, so only the
// size tells the file from a real one.
inline std::string withPngSize(std::string bytes, std::uint32_t w, std::uint32_t h) {
    // signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    putBigEndian(bytes, 16, w, 4);
    putBigEndian(bytes, 20, h, 4);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    putBigEndian(bytes, 29, static_cast<std::uint32_t>(crc), 4);
    return bytes;
}

// Where the first marker of that code starts, npos when there is none before the scan data.
inline std::size_t jpegMarker(const std::string& bytes, unsigned char code) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const unsigned char here = static_cast<unsigned char>(bytes[at + 1]);
        if (here == code) return at;
        if (here == 0xDA) break;  // the scan data follows; no more headers to walk
        at += 2 + (static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
    }
    return std::string::npos;
}

// The frame header's height and width replaced (baseline SOF0 or progressive SOF2).
inline std::string withJpegSize(std::string bytes, std::uint16_t w, std::uint16_t h) {
    std::size_t sof = jpegMarker(bytes, 0xC0);
    if (sof == std::string::npos) sof = jpegMarker(bytes, 0xC2);
    putBigEndian(bytes, sof + 5, h, 2);
    putBigEndian(bytes, sof + 7, w, 2);
    return bytes;
}

// The first byte of the first scan's entropy-coded data.
inline std::size_t jpegScanData(const std::string& bytes) {
    const std::size_t sos = jpegMarker(bytes, 0xDA);
    return sos + 2 + (static_cast<unsigned char>(bytes[sos + 2]) << 8 | static_cast<unsigned char>(bytes[sos + 3]));
}

struct Case {
    const char* what;
    std::string bytes;
};

// Everything here must be refused, quickly and without memory for the claimed pixels: cut-off
// and empty pictures first, then claims above the default budget of 100 megapixels, from just
// above it up.
inline std::vector<Case> pictures() {
    const std::string smallPng = png(1, 1);
    const std::string smallJpeg = jpeg(16, 16);
    const std::string photo = jpeg(256, 192);
    const std::string photoPng = png(256, 192);
    const std::size_t scan = jpegScanData(photo);
    const std::size_t middle = scan + (photo.size() - scan) / 2;
    return {
        {"PNG cut in its pixel data", photoPng.substr(0, photoPng.size() / 2)},
        {"PNG signature alone", smallPng.substr(0, 8)},
        {"PNG claiming a width of 0", withPngSize(smallPng, 0, 1)},
        {"JPEG cut in its scan data", photo.substr(0, middle)},
        {"JPEG cut in its scan data, then an end marker", photo.substr(0, middle) + "\xFF\xD9"},
        {"JPEG cut in its scan data, then a restart marker", photo.substr(0, middle) + "\xFF\xD0"},
        {"JPEG whose data ends before its end marker", photo.substr(0, photo.size() - 2)},
        {"JPEG cut right after its scan header", photo.substr(0, scan)},
        {"progressive JPEG cut after its first scans", [] {
             const std::string p = jpeg(256, 192, true);
             return p.substr(0, p.size() * 2 / 3);
         }()},
        {"JPEG claiming a height of 0", withJpegSize(smallJpeg, 16, 0)},
        {"JPEG signature alone", std::string("\xFF\xD8\xFF", 3)},
        {"no bytes", std::string()},
        {"PNG claiming 10001x10000, just over the budget", withPngSize(smallPng, 10001, 10000)},
        {"JPEG claiming 10001x10000, just over the budget", withJpegSize(smallJpeg, 10001, 10000)},
        {"JPEG of 16x16 claiming 20000x20000", withJpegSize(smallJpeg, 20000, 20000)},
        {"progressive JPEG claiming 20000x20000", withJpegSize(jpeg(16, 16, true), 20000, 20000)},
        {"PNG of 1x1 claiming 30000x30000", withPngSize(smallPng, 30000, 30000)},
        {"JPEG claiming 65535x65535", withJpegSize(smallJpeg, 65535, 65535)},
        {"PNG claiming 100000x100000", withPngSize(smallPng, 100000, 100000)},
        {"PNG with alpha claiming 1000000x1000000", withPngSize(png(1, 1, true), 1000000, 1000000)},
        {"PNG claiming 2^31-1 x 2^31-1", withPngSize(smallPng, 0x7FFFFFFF, 0x7FFFFFFF)},
    };
}

inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// How far the resident memory rose above where it was while fn ran, in kB; -1 when the
// kernel cannot reset the peak (the caller then skips the check). Unlike an address-space
// limit this works under ASan, which reserves terabytes of address space but touches little.
inline long peakGrowthKb(const std::function<void()>& fn) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) return -1;
    }
    const long before = statusKb("VmRSS");
    fn();
    const long peak = statusKb("VmHWM");
    if (before < 0 || peak < 0) return -1;
    return peak - before;
}

}  // namespace hostile
