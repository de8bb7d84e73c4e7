/*
 * Turns RSA key values into OpenSSL key objects and uses them to encrypt, decrypt, sign and verify
 * byte strings. Encryption and decryption start from key text: FromXmlString reads it into
 * RsaParameters, buildKey imports those, and the content then passes through the block helpers one
 * block at a time. Signing and verifying start from RsaParameters directly and leave the hashing
 * to OpenSSL. Failures travel as exceptions from fail; the two signature functions catch them and
 * answer with no value or false. Nothing is kept between calls, so each call imports its key
 * again.
 */
#include "data/RsaTool.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "data/Base64.h"

namespace RsaTool {
namespace {

// Error texts name what failed, never the value: they end up in the log.
[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("RSA: ") + what); }

// The deleters let unique_ptr release the OpenSSL objects on each way out of a function, including
// a throw from fail.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

// An empty text is base64 of no bytes, but never a key field nor a cipher block.
std::string base64Decode(const std::string& text) {
    // Stays without a value for empty text, so that case and a failed decode end in the same
    // throw.
    std::optional<std::string> bytes;
    if (!text.empty()) bytes = Base64::Decode(text);
    if (!bytes) fail("text is not base64");
    return *bytes;
}

// Lets a field's value stand on its own line in the key text. With " AQAB\n", first is 1 and the
// last kept position is 4, so 4 - 1 + 1 = 4 characters remain. Text of whitespace alone returns
// early, because substr would throw on npos.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The field's bytes, or "" when the element is absent.
std::string xmlField(const std::string& xml, const std::string& tag) {
    // The angle brackets are part of the search, so looking for P does not stop at the DP element.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const size_t start = xml.find(open);
    if (start == std::string::npos) return "";
    const size_t end = xml.find(close, start + open.size());
    // An opening tag without its closing tag is malformed text and throws, unlike an element that
    // is absent.
    if (end == std::string::npos) fail("key text is not in the XML key-value form");
    const std::string value = trim(xml.substr(start + open.size(), end - start - open.size()));
    // An element with nothing in it counts as absent; passed on, it would make base64Decode throw.
    return value.empty() ? std::string() : base64Decode(value);
}

// Imports the numbers as a public key or as a key pair, and the returned Pkey owns the result. The
// private exponent is demanded only when withPrivate is set, so a full key can also serve where
// the public half is enough.
Pkey buildKey(const RsaParameters& p, bool withPrivate) {
    if (p.Modulus.empty() || p.Exponent.empty()) fail("key has no modulus or exponent");
    // The five CRT values go in together or not at all. RSA works from modulus and exponents
    // alone, only slower, so a key lacking one of the five is still usable.
    const bool crt = !p.P.empty() && !p.Q.empty() && !p.DP.empty() && !p.DQ.empty() && !p.InverseQ.empty();
    if (withPrivate && p.D.empty()) fail("key has no private exponent");

    // The builder refers to the pushed numbers until OSSL_PARAM_BLD_to_param has run, so they are
    // collected here and freed after that.
    std::vector<BIGNUM*> numbers;
    std::unique_ptr<OSSL_PARAM_BLD, void (*)(OSSL_PARAM_BLD*)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    bool ok = builder != nullptr;
    // A failure only clears ok instead of throwing, because the numbers are raw pointers and must
    // reach the cleanup below. Once ok is false, later numbers are still collected for freeing but
    // no longer pushed.
    auto push = [&](const char* name, const std::string& bytes) {
        BIGNUM* n = BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                              nullptr);
        if (!n) {
            ok = false;
            return;
        }
        numbers.push_back(n);
        ok = ok && OSSL_PARAM_BLD_push_BN(builder.get(), name, n) == 1;
    };
    if (ok) {
        push(OSSL_PKEY_PARAM_RSA_N, p.Modulus);
        push(OSSL_PKEY_PARAM_RSA_E, p.Exponent);
        if (withPrivate) {
            push(OSSL_PKEY_PARAM_RSA_D, p.D);
            if (crt) {
                push(OSSL_PKEY_PARAM_RSA_FACTOR1, p.P);
                push(OSSL_PKEY_PARAM_RSA_FACTOR2, p.Q);
                push(OSSL_PKEY_PARAM_RSA_EXPONENT1, p.DP);
                push(OSSL_PKEY_PARAM_RSA_EXPONENT2, p.DQ);
                push(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, p.InverseQ);
            }
        }
    }
    OSSL_PARAM* params = ok ? OSSL_PARAM_BLD_to_param(builder.get()) : nullptr;
    EVP_PKEY* key = nullptr;
    if (params) {
        PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
        if (ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1)
            EVP_PKEY_fromdata(ctx.get(), &key, withPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    }
    // Runs before the check of key, so a failed import frees everything too. BN_clear_free wipes
    // each number's memory, as some of them may be private.
    OSSL_PARAM_free(params);
    for (BIGNUM* n : numbers) BN_clear_free(n);
    if (!key) fail("key cannot be imported");
    return Pkey(key);
}

Pkey importXml(const std::string& xml, bool withPrivate) { return buildKey(FromXmlString(xml), withPrivate); }

// Expects at most the key size less 11 bytes; RsaEncrypt cuts the content to fit. An empty block
// is valid and still gives a full cipher block.
std::string encryptBlock(EVP_PKEY* key, const std::string& block) {
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        fail("cannot set up encryption");
    const auto* in = reinterpret_cast<const unsigned char*>(block.data());
    size_t size = 0;
    // With a null output the call only reports the room needed; the second call writes the bytes
    // and sets size to the real length.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, block.size()) != 1) fail("cannot encrypt");
    std::string out(size, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in, block.size()) != 1)
        fail("cannot encrypt");
    out.resize(size);
    return Base64::Encode(out);
}

// Takes one base64 block without separators. Empty text throws in base64Decode, so empty content
// or two separators in a row make RsaDecrypt fail.
std::string decryptBlock(EVP_PKEY* key, const std::string& text) {
    const std::string cipher = base64Decode(text);
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        fail("cannot set up decryption");
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    // Newer OpenSSL answers a bad padding with random bytes instead of an error; a value
    // from another key pair must be detected, not read as garbage.
    unsigned int implicitRejection = 0;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION, &implicitRejection),
        OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(ctx.get(), params);
#endif
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
    size_t size = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &size, in, cipher.size()) != 1) fail("cannot decrypt");
    // The first size is only an upper bound: 128 for a 1024-bit key, whose plain text has at most
    // 117 bytes. The resize below cuts the unused rest.
    std::string out(size, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in, cipher.size()) != 1)
        fail("value was not encrypted under this key pair");
    out.resize(size);
    return out;
}

}  // namespace

// Serves public and private key texts alike: missing private fields stay empty here, and buildKey
// decides whether the private exponent is needed.
RsaParameters FromXmlString(const std::string& xml) {
    RsaParameters p;
    p.Modulus = xmlField(xml, "Modulus");
    p.Exponent = xmlField(xml, "Exponent");
    if (p.Modulus.empty() || p.Exponent.empty()) fail("key text is not in the XML key-value form");
    p.P = xmlField(xml, "P");
    p.Q = xmlField(xml, "Q");
    p.DP = xmlField(xml, "DP");
    p.DQ = xmlField(xml, "DQ");
    p.InverseQ = xmlField(xml, "InverseQ");
    p.D = xmlField(xml, "D");
    return p;
}

std::string RsaEncrypt(const std::string& publicKeyXml, const std::string& content) {
    Pkey key = importXml(publicKeyXml, false);
    const int keyBytes = EVP_PKEY_get_size(key.get());
    if (keyBytes <= 11) fail("key is too small");
    const size_t blockBytes = static_cast<size_t>(keyBytes) - 11;  // PKCS#1 v1.5 takes 11 bytes
    // Empty content also goes this way and becomes one block, which RsaDecrypt turns back into an
    // empty string.
    if (content.size() <= blockBytes) return encryptBlock(key.get(), content);
    std::string out;
    // For a 1024-bit key, 250 bytes are cut at 0, 117 and 234 into blocks of 117, 117 and 16. A
    // cut may fall inside a UTF-8 character; decryption joins the bytes again in order.
    for (size_t at = 0; at < content.size(); at += blockBytes) {
        if (at > 0) out += BlockSeparator;
        out += encryptBlock(key.get(), content.substr(at, blockBytes));
    }
    return out;
}

// Imports the key once for all blocks. A block that fails throws, so a partly decrypted text is
// never returned.
std::string RsaDecrypt(const std::string& privateKeyXml, const std::string& content) {
    Pkey key = importXml(privateKeyXml, true);
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = content.find(BlockSeparator, start);
        out += decryptBlock(key.get(), content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The last block has no separator after it, so the end is tested after decrypting, not
        // before.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Takes the data itself, not its hash. No padding is set because PKCS#1 v1.5 is OpenSSL's default
// for RSA signatures.
std::optional<std::string> HashAndSignBytes(const std::string& data, const RsaParameters& key) {
    try {
        Pkey pkey = buildKey(key, true);
        MdCtx ctx(EVP_MD_CTX_new());
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, pkey.get()) != 1) return std::nullopt;
        const auto* in = reinterpret_cast<const unsigned char*>(data.data());
        size_t size = 0;
        if (EVP_DigestSign(ctx.get(), nullptr, &size, in, data.size()) != 1) return std::nullopt;
        std::string signature(size, '\0');
        if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, in, data.size()) != 1)
            return std::nullopt;
        signature.resize(size);
        return signature;
    } catch (...) {
        return std::nullopt;
    }
}

// Needs only modulus and exponent. The result is compared with 1 because OpenSSL reports a
// mismatch as 0 and may report other errors as negative values, which would read as true.
bool VerifySignedHash(const std::string& data, const std::string& signature, const RsaParameters& key) {
    try {
        Pkey pkey = buildKey(key, false);
        MdCtx ctx(EVP_MD_CTX_new());
        if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, pkey.get()) != 1) return false;
        return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    } catch (...) {
        return false;
    }
}

}  // namespace RsaTool
