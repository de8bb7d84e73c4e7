#include "fleet-server/Codec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <stdexcept>

namespace fleet {

std::string md5UpperHex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string newHexGuid() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string newGuid() {
    const std::string hex = newHexGuid();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

std::string gzipCompress(std::string_view data) {
    GzipWriter writer;
    writer.write(data);
    return writer.finish();
}

namespace {
constexpr std::size_t kGzipBlock = 256 * 1024;
constexpr std::size_t kGzipBlocksWaiting = 4;
}  // namespace

struct GzipWriter::Stream {
    z_stream zs{};
    std::string block;  // written, not yet handed on
    // The blocks handed to the compressing thread, which alone uses zs and out_ while it runs.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    bool closing = false;
    std::exception_ptr error;
    std::thread thread;
};

GzipWriter::GzipWriter() : stream_(std::make_unique<Stream>()) {
    // The fastest level: a download of many thousand rows is megabytes of repetitive JSON,
    // which still shrinks some 25 times, at a third of the default level's time.
    if (deflateInit2(&stream_->zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
}

GzipWriter::~GzipWriter() {
    stop();
    deflateEnd(&stream_->zs);
}

void GzipWriter::write(std::string_view data) {
    Stream& s = *stream_;
    while (!data.empty()) {
        const std::size_t piece = std::min(data.size(), kGzipBlock - s.block.size());
        s.block.append(data.substr(0, piece));
        data.remove_prefix(piece);
        if (s.block.size() == kGzipBlock) {
            hand(std::move(s.block));
            s.block = std::string();
            s.block.reserve(kGzipBlock);
        }
    }
}

void GzipWriter::hand(std::string block) {
    Stream& s = *stream_;
    if (!s.thread.joinable()) s.thread = std::thread([this] { compress(); });
    std::unique_lock lock(s.mutex);
    // A few blocks ahead at most: the text is not to pile up.
    s.changed.wait(lock, [&] { return s.waiting.size() < kGzipBlocksWaiting; });
    s.waiting.push_back(std::move(block));
    s.changed.notify_all();
}

// The compressing thread: the blocks in turn, until closed.
void GzipWriter::compress() {
    Stream& s = *stream_;
    while (true) {
        std::string block;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return !s.waiting.empty() || s.closing; });
            if (s.waiting.empty()) return;
            block = std::move(s.waiting.front());
            s.waiting.pop_front();
            s.changed.notify_all();
        }
        if (s.error) continue;  // the rest is dropped; finish() reports the failure
        try {
            s.zs.next_in = reinterpret_cast<Bytef*>(block.data());
            s.zs.avail_in = static_cast<uInt>(block.size());
            run(Z_NO_FLUSH);
        } catch (...) {
            s.error = std::current_exception();
        }
    }
}

// Lets the compressing thread finish what it was handed, and waits for it.
void GzipWriter::stop() {
    Stream& s = *stream_;
    if (!s.thread.joinable()) return;
    {
        std::lock_guard lock(s.mutex);
        s.closing = true;
    }
    s.changed.notify_all();
    s.thread.join();
}

std::string GzipWriter::finish() {
    Stream& s = *stream_;
    stop();
    if (s.error) std::rethrow_exception(s.error);
    s.zs.next_in = reinterpret_cast<Bytef*>(s.block.data());
    s.zs.avail_in = static_cast<uInt>(s.block.size());
    run(Z_FINISH);
    out_.resize(s.zs.total_out);
    return std::move(out_);
}

// Deflates until the input is used up (and, finishing, until the stream's end).
void GzipWriter::run(int flush) {
    z_stream& zs = stream_->zs;
    while (true) {
        if (out_.size() - zs.total_out < 16384) out_.resize(std::max<std::size_t>(out_.size() * 2, 65536));
        zs.next_out = reinterpret_cast<Bytef*>(out_.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out_.size() - zs.total_out, 1u << 30));
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_END) return;
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
        if (flush == Z_NO_FLUSH && zs.avail_in == 0 && zs.avail_out > 0) return;
    }
}

std::string gzipDecompress(std::string_view data) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw std::runtime_error("not an intact gzip stream");
        }
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!whole) throw std::runtime_error("gzip stream incomplete or followed by other bytes");
    return out;
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    appendJsonEscaped(out, text);
    out += '"';
}

void appendJsonEscaped(std::string& out, std::string_view text) {
    static const char* const hex = "0123456789abcdef";
    // A table's text (rows of JSON) has a quote every few characters, at no regular place: a
    // branch per quote would mostly be mispredicted, so quotes and backslashes are written
    // without one. Block by block, through a buffer that holds a block's longest escape (6 x).
    constexpr std::size_t kBlock = 4096;
    char buffer[6 * kBlock];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        const auto* const blockEnd = p + std::min<std::size_t>(kBlock, static_cast<std::size_t>(end - p));
        char* w = buffer;
        for (; p != blockEnd; ++p) {
            const unsigned char c = *p;
            if (c < 0x20) {
                *w++ = '\\';
                switch (c) {
                    case '\n': *w++ = 'n'; break;
                    case '\r': *w++ = 'r'; break;
                    case '\t': *w++ = 't'; break;
                    case '\b': *w++ = 'b'; break;
                    case '\f': *w++ = 'f'; break;
                    default:
                        *w++ = 'u';
                        *w++ = '0';
                        *w++ = '0';
                        *w++ = hex[c >> 4];
                        *w++ = hex[c & 15];
                }
                continue;
            }
            // A backslash, then the character itself when it needs one; just the character
            // otherwise (it overwrites the backslash).
            const int escaped = (c == '"') | (c == '\\');
            w[0] = '\\';
            w[escaped] = static_cast<char>(c);
            w += 1 + escaped;
        }
        out.append(buffer, static_cast<std::size_t>(w - buffer));
    }
}

}  // namespace fleet
