/*
 * Opens a zip archive held in memory, hashes its bytes and hands out entries by name. FromBytes
 * moves the bytes into the object before libzip is pointed at them, since the library reads from
 * that buffer for as long as the archive is open. read then copies one entry at a time into a
 * string and answers with nothing on failure.
 */
#include "unreferenced/ResourceArchive.h"

#include <openssl/evp.h>
#include <zip.h>

#include <cstdint>

#include "data/AppConfig.h"

struct ResourceArchive::Native {
    // The destructor discards rather than closes, as nothing is written back. native_ is declared
    // last in ResourceArchive and so is destroyed before bytes_, which the archive still reads.
    zip_t* archive = nullptr;
    ~Native() {
        if (archive) zip_discard(archive);
    }
};

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF gives af.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

std::shared_ptr<ResourceArchive> ResourceArchive::FromBytes(std::string bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::shared_ptr<ResourceArchive>();
    };
    std::shared_ptr<ResourceArchive> result(new ResourceArchive());
    result->bytes_ = std::move(bytes);
    result->sha256_ = Sha256Hex(result->bytes_);
    result->native_ = std::make_unique<Native>();
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The source reads the archive's own copy of the bytes and is not freed with them.
    zip_source_t* source = zip_source_buffer_create(result->bytes_.data(), result->bytes_.size(), 0, &zipError);
    if (!source) {
        zip_error_fini(&zipError);
        return fail("the archive cannot be read");
    }
    result->native_->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!result->native_->archive) {
        // A failed open leaves the source with the caller, while a successful one hands it to the
        // archive.
        zip_source_free(source);
        const std::string why = std::string("not a zip archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return fail(why);
    }
    zip_error_fini(&zipError);
    const zip_int64_t count = zip_get_num_entries(result->native_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(result->native_->archive, static_cast<zip_uint64_t>(i), 0))
            result->names_.emplace_back(name);
    return result;
}

ResourceArchive::~ResourceArchive() = default;

std::optional<std::string> ResourceArchive::read(const std::string& name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(native_->archive, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    if (stat.size > AppConfig::maxUnzipEntryBytes()) return std::nullopt;
    zip_file_t* file = zip_fopen(native_->archive, name.c_str(), 0);
    if (!file) return std::nullopt;
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    // An empty entry skips the read; for others a count below the stated size is a failure, not a
    // short result.
    const zip_int64_t got = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return std::nullopt;
    return out;
}
