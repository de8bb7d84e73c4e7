/*
 * Computes MD5 digests of texts and files and encrypts or decrypts with AES-256 through OpenSSL's
 * EVP interface. Both AES directions run through one helper, which fits the key to length first;
 * the process-wide key sits behind a mutex and is used by Encrypt alone, while the other AES calls
 * take theirs as an argument. Failures inside the helpers travel as exceptions, which Encrypt
 * turns into an absent value.
 */
#include "data/CryptUtil.h"

#include <openssl/evp.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "data/Base64.h"

namespace CryptUtil {

namespace {

std::mutex keyMutex;
// Development default only; a deployment that ever uses the cipher sets its own key.
std::string cryptKey = "VI-dev-key-16chr";

std::string upperHex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// One deleter serves both context types, so a context is released on the throwing paths too.
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One object makes one digest: construct, update any number of times, then call hexDigest once,
// since finalising ends the computation.
class Md5 {
public:
    Md5() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
    }
    void update(const char* data, size_t n) {
        if (EVP_DigestUpdate(ctx_.get(), data, n) != 1) throw std::runtime_error("MD5 failed");
    }
    std::string hexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), digest, &n) != 1) throw std::runtime_error("MD5 failed");
        return upperHex(digest, n);
    }

private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

// AES-256 needs exactly 32 key bytes, so a longer key is cut and a shorter one filled with spaces:
// 16 characters are followed by 16 spaces. Keys that differ only after byte 32 or in trailing
// spaces are therefore the same key. Changing this makes existing cipher texts unreadable.
std::string aesKey(const std::string& key) {
    std::string k = key.substr(0, 32);
    k.resize(32, ' ');
    return k;
}

std::string aes(const std::string& input, const std::string& key, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    const std::string k = aesKey(key);
    // ECB takes no initialisation vector, hence the null argument; equal text under an equal key
    // gives equal output.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(k.data()), nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES unavailable");
    // Default padding adds 1 to 16 bytes, so 16 bytes of input encrypt to 32 and empty input to
    // 16. The extra 32 bytes leave room for that and for the final block, and the resize below
    // trims to what was written.
    std::string out(input.size() + 32, '\0');
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        throw std::runtime_error(encrypt ? "AES encryption failed" : "AES decryption failed (wrong key or damaged text)");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// Lenient: blanks and line breaks between the characters are ignored.
std::string base64Decode(const std::string& text) {
    std::optional<std::string> bytes = Base64::DecodeIgnoringBlanks(text);
    if (!bytes) throw std::runtime_error("not base64");
    return std::move(*bytes);
}

}  // namespace

// Hands out a copy made under the lock, so a later SetCryptKey cannot change it in the caller's
// hands.
std::string CRYPT_KEY() {
    std::lock_guard lock(keyMutex);
    return cryptKey;
}

void SetCryptKey(const std::string& key) {
    std::lock_guard lock(keyMutex);
    cryptKey = key;
}

std::string createMD5(const std::string& text) {
    Md5 md5;
    md5.update(text.data(), text.size());
    return md5.hexDigest();
}

std::string FileToMD5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    Md5 md5;
    // The last read usually comes up short and fails, yet gcount still reports its bytes: a
    // 10000-byte file is hashed as 8192 and then 1808.
    char block[8192];
    while (in.read(block, sizeof block) || in.gcount() > 0) md5.update(block, static_cast<size_t>(in.gcount()));
    // The loop ends alike at the end of the file and on a read error; only bad() tells them apart,
    // so a partial file yields no digest.
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return md5.hexDigest();
}

std::string AESEncrypt(const std::string& text, const std::string& key) { return aes(text, key, true); }

// Expects base64, whereas AESEncrypt returns raw bytes; these need Base64::Encode before they can
// be passed here.
std::string AESDecrypt(const std::string& base64Text, const std::string& key) {
    return aes(base64Decode(base64Text), key, false);
}

std::string byte2hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::optional<std::string> hex2byte(const std::string& bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto hex = [](unsigned char b) {
        char buf[4];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(b), 16);
        return std::string(buf, res.ptr);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const std::string text = hex(static_cast<unsigned char>(bytes[i])) + hex(static_cast<unsigned char>(bytes[i + 1]));
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
        if (ec != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("not a decimal number: " + text);
        out += static_cast<char>(value & 0xFF);
    }
    return out;
}

// The result is lower-case hex, not base64: a five-byte text becomes one 16-byte block and so 32
// digits.
std::optional<std::string> Encrypt(const std::string& text) {
    try {
        return byte2hex(AESEncrypt(text, CRYPT_KEY()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace CryptUtil
