#pragma once
// What the tests of the private data folder check with: a file's permission bits, and the
// usual umask set for the length of a test.
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace test_support {

// The permission bits in octal ("0600"), or "missing".
inline std::string modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

// The usual umask, under which a file or folder made without a mode of its own is readable by
// everyone: so a passing test shows the code asked for the mode, not that the umask gave it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace test_support
