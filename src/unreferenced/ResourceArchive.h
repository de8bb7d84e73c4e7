#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A resource archive loaded from bytes: a zip archive whose entries are read as data, never
// run or unpacked onto the disk. Kept whole in memory with the SHA-256 of its bytes, so a
// caller can hold it against the hash it expects. Main thread only.
class ResourceArchive {
public:
    // The archive in the bytes; null with `error` set when they are no zip archive.
    static std::shared_ptr<ResourceArchive> FromBytes(std::string bytes, std::string* error = nullptr);
    ~ResourceArchive();
    ResourceArchive(const ResourceArchive&) = delete;
    ResourceArchive& operator=(const ResourceArchive&) = delete;

    // The entry names in the archive's order (folders end with "/").
    const std::vector<std::string>& names() const { return names_; }
    // The bytes of an entry; nothing when there is no such entry, it cannot be read, or it is
    // larger than the configured most bytes of one extracted entry.
    std::optional<std::string> read(const std::string& name) const;
    // The SHA-256 of the archive's bytes, 64 lower-case hex digits.
    const std::string& sha256() const { return sha256_; }

private:
    ResourceArchive() = default;
    std::string bytes_;
    std::string sha256_;
    std::vector<std::string> names_;
    struct Native;
    std::unique_ptr<Native> native_;
};

// The SHA-256 of the bytes as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& bytes);
