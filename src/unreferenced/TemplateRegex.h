#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A compiled regular expression of the template mark-up, over PCRE2 (UTF-8, Unicode classes):
// named groups, all non-overlapping matches from left to right. The mark patterns match their
// keywords without regard to case and let "." match line feeds; the plain patterns (the ones the
// mark-up applies "with default options") do neither. Positions and lengths are in bytes of
// the UTF-8 text. Texts that are not valid UTF-8 are matched after `validUtf8`.
class TemplateRegex {
public:
    enum class Options { Marks, Plain };

    struct Match {
        std::size_t index = 0;
        std::size_t length = 0;
        std::string text;
        std::vector<std::pair<std::string, std::string>> groups;  // named groups that took part
        // The named group's text, "" when it did not take part.
        const std::string& group(const std::string& name) const;
        // The numbered group's text ($1), "" when it did not take part.
        std::vector<std::string> numbered;
    };

    // Throws std::invalid_argument when the pattern does not compile.
    explicit TemplateRegex(const std::string& pattern, Options options = Options::Marks);
    ~TemplateRegex();
    TemplateRegex(const TemplateRegex&) = delete;
    TemplateRegex& operator=(const TemplateRegex&) = delete;

    std::vector<Match> matches(const std::string& subject) const;
    // The first match, if any.
    bool match(const std::string& subject, Match& found) const;
    // The first match that starts at or after start, in a subject that is valid UTF-8 (start on
    // a character boundary); for scans that resume in the middle of a text.
    bool find(std::string_view subject, std::size_t start, Match& found) const;
    // Every match replaced by what replacement makes of it.
    std::string replace(const std::string& subject, const std::function<std::string(const Match&)>& replacement) const;

    // The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
    static std::string validUtf8(const std::string& text);

private:
    struct Compiled;
    bool search(std::string_view subject, std::size_t start, void* data, bool checked, Match& found) const;
    std::unique_ptr<Compiled> compiled_;
};
