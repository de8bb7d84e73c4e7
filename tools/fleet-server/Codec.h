#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace fleet {

// The password hash the app stores and compares: MD5 of the UTF-8 bytes, 32 upper-case
// hexadecimal digits, no salt.
std::string md5UpperHex(std::string_view text);
// A row GUID (qorguid) in the form the app writes: 36 characters, lower-case hexadecimal
// digits in groups of 8-4-4-4-12.
std::string newGuid();
// The 32 digits alone, as photo file names use them ("<digits>photo.jpg").
std::string newHexGuid();

// One gzip stream (header, deflate data, CRC trailer).
std::string gzipCompress(std::string_view data);

// The same stream made from pieces written one after another, so that a large text never has
// to be held whole before it is compressed. Past its first block (256 KiB) the text is
// compressed on a thread of the writer's own while the caller goes on writing.
class GzipWriter {
public:
    GzipWriter();
    ~GzipWriter();
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;
    void write(std::string_view data);
    // The stream; write() must not be called after it.
    std::string finish();

private:
    void hand(std::string block);
    void compress();
    void run(int flush);
    void stop();
    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::string out_;
};
// Throws std::runtime_error unless the input is exactly one complete, intact gzip stream.
std::string gzipDecompress(std::string_view data);

// The JSON string literal of text, quotes included, appended to out. Used to put a large
// table text into a reply without building a JSON value around it.
void appendJsonString(std::string& out, std::string_view text);
// The same without the quotes: a literal's content, which may be written piece by piece.
void appendJsonEscaped(std::string& out, std::string_view text);

}  // namespace fleet
