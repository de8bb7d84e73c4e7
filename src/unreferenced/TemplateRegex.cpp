// Compiles a pattern once and runs it over UTF-8 texts, handing back copies of the matched text
// and groups. Searches end in search, which turns one PCRE2 result into a Match; matches repeats
// it along the text, and replace builds its output from that list. PCRE2 is told to skip its own
// UTF-8 check, so the subject has to be valid beforehand: matches and replace repair it with
// validUtf8, while find leaves that to its caller.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "unreferenced/TemplateRegex.h"

#include <pcre2.h>

#include <stdexcept>

struct TemplateRegex::Compiled {
    pcre2_code* code = nullptr;
    std::vector<std::pair<std::string, int>> names;  // group name and number
    uint32_t groupCount = 0;
};

namespace {

// group returns a reference, so its empty result needs a string that outlives the call.
const std::string kEmpty;

// Length of the UTF-8 sequence starting at text[i] when it is well formed, else 0.
std::size_t sequenceLength(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    uint32_t minimum = 0;
    uint32_t point = 0;
    // The lead byte gives the length, the lowest code point allowed for that length, and the first
    // payload bits. For C3 A9 that is length 2, minimum 0x80 and bits 3; the next byte makes it 3
    // * 64 + 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) length = 2, minimum = 0x80, point = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, minimum = 0x800, point = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, minimum = 0x10000, point = lead & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is malformed; the check also keeps the loop below
    // inside the string.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), points beyond Unicode and
    // surrogates, which PCRE2 rejects as well.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// The length of the well-formed prefix of the text.
std::size_t validPrefix(const std::string& text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) return i;
        i += length;
    }
    return size;
}

}  // namespace

const std::string& TemplateRegex::Match::group(const std::string& name) const {
    for (const auto& [groupName, value] : groups)
        if (groupName == name) return value;
    return kEmpty;
}

TemplateRegex::TemplateRegex(const std::string& pattern, Options options) : compiled_(std::make_unique<Compiled>()) {
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options == Options::Marks) flags |= PCRE2_CASELESS | PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                    &offset, nullptr);
    if (!compiled_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("the pattern " + pattern + " does not compile: " +
                                    reinterpret_cast<const char*>(message));
    }
    // JIT when the library has it; the interpreter matches the same otherwise.
    pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &compiled_->groupCount);
    uint32_t count = 0;
    uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry holds the group number in two bytes, high byte first, then the zero-terminated
        // name.
        const PCRE2_SPTR entry = table + i * entrySize;
        const int number = (entry[0] << 8) | entry[1];
        compiled_->names.emplace_back(reinterpret_cast<const char*>(entry + 2), number);
    }
}

TemplateRegex::~TemplateRegex() {
    if (compiled_ && compiled_->code) pcre2_code_free(compiled_->code);
}

// Runs the pattern once from start; checked says that the subject is known to be valid UTF-8. No
// match returns false and leaves found as it was, while any other negative code throws.
bool TemplateRegex::search(std::string_view subject, std::size_t start, void* matchData, bool checked,
                           Match& found) const {
    auto* data = static_cast<pcre2_match_data*>(matchData);
    const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                               checked ? PCRE2_NO_UTF_CHECK : 0, data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw std::runtime_error("pattern matching failed (" + std::to_string(rc) + ")");
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    found = Match();
    found.index = vector[0];
    found.length = vector[1] - vector[0];
    found.text = std::string(subject.substr(found.index, found.length));
    for (uint32_t g = 1; g <= compiled_->groupCount; ++g) {
        // rc is one more than the highest group that took part. With (a)|(b) on "a" it is 2, so
        // group 2 fails the first test and gets ""; an unset group below rc is caught by
        // PCRE2_UNSET.
        const bool took = static_cast<int>(g) < rc && vector[2 * g] != PCRE2_UNSET;
        found.numbered.push_back(took ? std::string(subject.substr(vector[2 * g], vector[2 * g + 1] - vector[2 * g])) : "");
    }
    for (const auto& [name, number] : compiled_->names)
        if (number < rc && vector[2 * number] != PCRE2_UNSET) found.groups.emplace_back(name, found.numbered[number - 1]);
    return true;
}

std::vector<TemplateRegex::Match> TemplateRegex::matches(const std::string& input) const {
    std::string repaired;
    if (validPrefix(input) != input.size()) repaired = validUtf8(input);
    // A repair yields at least one U+FFFD, so an empty repaired means the input was valid. After a
    // repair, the positions refer to the repaired text.
    const std::string& subject = repaired.empty() ? input : repaired;
    std::vector<Match> found;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr), pcre2_match_data_free);
    std::size_t start = 0;
    Match match;
    // start may equal the size, so that a pattern that can match nothing is tried at the end too.
    // x* on "ab" gives empty matches at 0, 1 and 2; then start is 3 and the loop ends.
    while (start <= subject.size() && search(subject, start, data.get(), true, match)) {
        const std::size_t end = match.index + match.length;
        if (end > match.index) {
            start = end;
        } else {
            // An empty match: go on after the next character.
            start = end + 1;
            while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
        }
        found.push_back(std::move(match));
    }
    return found;
}

bool TemplateRegex::find(std::string_view subject, std::size_t start, Match& found) const {
    // PCRE2 reports an offset past the end as an error, which search would throw.
    if (start > subject.size()) return false;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr), pcre2_match_data_free);
    // Passing the whole subject with an offset, not a substring, lets lookbehinds see the text
    // before start and keeps index counted from the subject's beginning.
    return search(subject, start, data.get(), true, found);
}

bool TemplateRegex::match(const std::string& subject, Match& found) const {
    // Scans the whole subject, and repairs malformed text, which find does not.
    auto all = matches(subject);
    if (all.empty()) return false;
    found = std::move(all.front());
    return true;
}

std::string TemplateRegex::replace(const std::string& input,
                                   const std::function<std::string(const Match&)>& replacement) const {
    std::string repaired;
    if (validPrefix(input) != input.size()) repaired = validUtf8(input);
    const std::string& subject = repaired.empty() ? input : repaired;
    std::string out;
    out.reserve(subject.size());
    std::size_t done = 0;
    // subject is valid by now, so matches does not repair it again and its positions fit this very
    // string.
    for (const Match& match : matches(subject)) {
        out.append(subject, done, match.index - done);
        out += replacement(match);
        done = match.index + match.length;
    }
    out.append(subject, done, std::string::npos);
    return out;
}

std::string TemplateRegex::validUtf8(const std::string& text) {
    std::size_t i = validPrefix(text);
    if (i == text.size()) return text;
    std::string out(text, 0, i);
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            // One U+FFFD per byte, not per sequence: ED A0 80, an encoded surrogate, becomes
            // three.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}
