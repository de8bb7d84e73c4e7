/*
 * Packs and unpacks strings in memory as zlib streams. The Str variants pass the finished bytes
 * through a repair that leaves only well-formed UTF-8, so their results can be handled as text.
 * That repair loses the bytes it replaces, so DeCompress needs the raw output of Compress.
 * Failures of zlib are thrown as std::runtime_error after the stream's state is released.
 */
#include <zlib.h>

#include <stdexcept>

#include "data/StringUtil.h"

namespace StringUtil {

namespace {

std::string validUtf8(const std::string& bytes) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t len = 0;
        // Bounds of the second byte, narrowed below for the lead bytes that could otherwise start
        // an overlong form (E0, F0), a surrogate (ED) or a code point above U+10FFFF (F4).
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        // A stray continuation byte or a byte that can start no sequence (C0, C1, F5 and up) is
        // replaced alone.
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Each maximal start of a valid sequence that breaks off becomes one replacement.
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const unsigned char t = s[i + k];
            const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (t < l || t > h) break;
        }
        if (k == len) out.append(bytes, i, len);
        else out += replacement;
        // The byte that broke the sequence is not skipped but read again as a possible start: E2
        // 82 41 gives one replacement, then "A".
        i += k;
    }
    return out;
}

}  // namespace

std::string Compress(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
    // deflateBound is the worst-case size, so a single deflate call with Z_FINISH can complete the
    // stream without growing the buffer.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string GetCompressStr(const std::string& bytes) { return validUtf8(Compress(bytes)); }

// Unpacks block by block, since the stream does not tell its unpacked size. Empty input throws
// like a truncated stream, and bytes after the stream's end are ignored.
std::string DeCompress(const std::string& bytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char block[4096];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(block, sizeof block - stream.avail_out);
        // Room left in the block means zlib holds no more output. A block filled exactly may leave
        // some pending, so the loop then calls inflate again even without input.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_BUF_ERROR;  // the input ended before the stream did
            break;
        }
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("damaged or incomplete compressed data");
    return out;
}

std::string GetDeCompressStr(const std::string& bytes) { return validUtf8(DeCompress(bytes)); }

}  // namespace StringUtil
