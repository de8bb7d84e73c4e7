#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The device's persistent key-value preferences: text values by key, kept across runs.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual bool has(const std::string& key) const = 0;
    virtual std::optional<std::string> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
    virtual void clear() = 0;
    // Writes the store to storage. Returns false when it could not be written.
    virtual bool save() = 0;
};

// Keeps the values in memory only (tests).
class MemoryPreferenceStore : public PreferenceStore {
public:
    bool has(const std::string& key) const override;
    std::optional<std::string> get(const std::string& key) const override;
    void set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    void clear() override;
    bool save() override { return true; }
    std::map<std::string, std::string> snapshot() const;

protected:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// A file in the data folder. save() writes a temporary file beside it and renames it into
// place, so a crash mid-write leaves either the old or the new store, never half of one. The
// file is the user's alone (0600) from the moment it is made.
class FilePreferenceStore final : public MemoryPreferenceStore {
public:
    explicit FilePreferenceStore(std::string path);
    bool save() override;
    const std::string& path() const { return path_; }

    // The text form of the store: one "key=value" line per entry with \\, \n, \r and = in
    // keys escaped. Exposed for tests.
    static std::string encode(const std::map<std::string, std::string>& values);
    static std::map<std::string, std::string> decode(const std::string& text);

private:
    std::string path_;
    std::mutex saveMutex_;
};

// The store in use. Until one is installed, a memory store.
PreferenceStore& preferences();
void setPreferences(std::shared_ptr<PreferenceStore> store);

}  // namespace platform
