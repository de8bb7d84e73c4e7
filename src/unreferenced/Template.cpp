/*
 * Turns an HTML template into a finished page by filling marks, written as HTML comments or in [%
 * %] brackets, from a tree of tables. TplBody refreshes the template in the shared TemplateBox,
 * and _TemplateEdit runs the steps in a fixed order: early includes, repeat blocks, page values,
 * conditions, late includes, blank removal. A mark without a value travels in a protected spelling
 * until the end. A step that fails sets err and returns the error text, which becomes the page.
 * The condition step keeps its text and its marks in two helper classes that must be told of the
 * same edits.
 */
#include "unreferenced/Template.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "unreferenced/TemplateHandle.h"
#include "unreferenced/TemplateRegex.h"
#include "unreferenced/TemplateTool.h"

using platform::reflection::Value;

std::string Template::TemplateDirPath = "Template";
std::map<std::string, TemplateObj::TemplateFile> Template::TemplateBox;

namespace {

// The mark patterns (with the mark options: keywords in any case, "." across line feeds).
const TemplateRegex& preIncludeMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?!INCLUDE\s{0,20}?(?<body>\S.{1,60}?)\s{0,20}?-->)re");
    return regex;
}
const TemplateRegex& beginMark() {
    // A block name here has at least two characters and starts with a word character, so a block
    // named like $rows is invisible to the page scan; the inner patterns, which accept any
    // non-blank, do find it.
    static const TemplateRegex regex(R"re(<!--\s{1,20}?BEGIN\s{1,20}?(?<body>\w.{1,40}?)\s{1,20}?-->)re");
    return regex;
}
const TemplateRegex& endMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?END\s{1,20}?(?<body>\w.{1,40}?)\s{1,20}?-->)re");
    return regex;
}
const TemplateRegex& innerBeginMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?BEGIN\s{1,20}?(?<body>\S.{1,40}?)\s{1,20}?-->)re");
    return regex;
}
const TemplateRegex& innerEndMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?END\s{1,20}?(?<body>\S.{1,40}?)\s{1,20}?-->)re");
    return regex;
}
const TemplateRegex& valueMark() {
    // At least one blank must stand on each side of the name: [% ab %] is a mark and [%ab%] is
    // not. The protected spelling relies on this to escape later scans.
    static const TemplateRegex regex(R"re(\[\%\s{1,20}?(?<info>\S.{1,40}?)\s{1,20}?\%\])re");
    return regex;
}
const TemplateRegex& ifMark() {
    // When _TemplateEdit reaches this pattern the operands are already values, so a mark reads
    // like IF 5 %> 3. The operator is one to three characters of the listed set with blanks around
    // it; whether it is a known one is decided in _IFBlockVerdict.
    static const TemplateRegex regex(
        R"re(<!--\s{1,20}?IF\s{0,20}?(?<body>\S.{0,40}?\s{1,20}?[%,=,\-,<,>]{1,3}?\s{1,20}?\S.{0,40}?)\s{0,20}?-->)re");
    return regex;
}
const TemplateRegex& endIfMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?END\s{1,20}?IF\s{1,20}?-->)re");
    return regex;
}
const TemplateRegex& postIncludeMark() {
    static const TemplateRegex regex(R"re(<!--\s{1,20}?INCLUDE\s{0,20}?(?<body>\S.{1,60}?)\s{0,20}?-->)re");
    return regex;
}
const TemplateRegex& conditionSplit() {
    // The first part ends at the first blank and the second at the next, so ab == c d splits into
    // ab, == and c d. The left operand therefore cannot hold a blank, while the right one can.
    static const TemplateRegex regex(R"re(^(?<a1>.{0,40}?)\s{1,20}?(?<a2>\S.{0,40}?)\s{1,20}?(?<a3>\S.{0,40})$)re");
    return regex;
}
const TemplateRegex& leadingBlanks() {
    // Takes a line feed and the blanks up to the next visible character, so indentation and empty
    // lines go together: two line feeds and four spaces before x shrink to one line feed and x.
    static const TemplateRegex regex(R"re(\n\s*?(\S))re", TemplateRegex::Options::Plain);
    return regex;
}

const std::string kRowPlaceholder = "<--NextBeginTemplateMark-->";
const std::string kStart = "开始";
const std::string kEnd = "结束";

std::string positionKey(std::size_t position) {
    // The fixed width makes the map's text order the position order: 42 becomes 00000000042 and
    // sorts before 00000000137, whereas plain 42 would sort after 137.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%011zu", position);
    return buffer;
}

// Hides a mark that has no value: with no blank after the opening bracket it fits the value
// pattern no more, and _TemplateEdit turns it back into a readable mark at the end.
// _IFWhereExplace looks for this same spelling, so the three places must change together.
std::string protectedMark(const std::string& info) { return "[%ErrTemplateMark" + info + "ErrTemplateMark%]"; }

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    std::size_t at = text.find(what);
    if (at == std::string::npos) return;
    // Built in one pass without searching the inserted text again, so a replacement may contain
    // the searched text.
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    while (at != std::string::npos) {
        out.append(text, done, at - done);
        out += with;
        done = at + what.size();
        at = text.find(what, done);
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
}

// The length of the last UTF-8 character of the text.
std::size_t lastCharLength(const std::string& text) {
    std::size_t at = text.size();
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) break;
    }
    return text.size() - at;
}

std::string withoutFirstChar(const std::string& text) {
    if (text.empty()) return text;
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return text.substr(length);
}

std::string textOf(const Value& value) { return TemplateRegex::validUtf8(value.text()); }

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// An include step: every match of the mark replaced by the named file's text.
std::string includeFiles(const std::string& tplBody, const TemplateRegex& mark, const std::string& code,
                         std::string& err) {
    err = "";
    // The marks are taken from the original body while the edits go to a copy. A mark whose text
    // arrives only with an included file is therefore not expanded in this call.
    std::string text = tplBody;
    for (const auto& match : mark.matches(tplBody)) {
        std::string name = match.group("body");
        // One leading slash is dropped and the rest lower-cased, so /Head/Top.html is looked up as
        // head/top.html.
        if (!name.empty() && name.front() == '/') name.erase(0, 1);
        name = lowerAscii(name);
        // Refreshing first makes a template flagged as deleted fail the lookup below instead of
        // giving its old text.
        Template::_TemplateCheck(name);
        const auto found = Template::TemplateBox.find(name);
        if (found == Template::TemplateBox.end()) {
            err = "Err:" + code + " 找不到模板文件(" + name + ")！";
            return err;
        }
        replaceAll(text, match.text, found->second.FileInfo);
    }
    return text;
}

// A row template read once for all rows of its block: the inner repeat blocks cut out, the text
// between value marks, and the marks.
struct RowPlan {
    struct Mark {
        std::string text;
        std::string info;
    };
    std::vector<std::string> literals;  // literals.size() == marks.size() + 1
    std::vector<Mark> marks;
    std::string cut;  // the inner blocks, put back in place of the placeholder

    explicit RowPlan(const std::string& rowTemplate, bool cutInTableOrder = false) {
        (void)cutInTableOrder;  // the mark table yields its marks in position order
        std::string text = rowTemplate;
        // Everything from the first inner mark to the end of the last one is cut in one piece,
        // including text between sibling blocks. Its value marks belong to the inner rows, and
        // reading them now would fill them from the outer row's columns. That is also why the cut
        // is put back only after the value marks were collected.
        const Template::MarkTable inner = Template::EditTpl_BeginBodyGetMark(text);
        if (!inner.empty()) {
            const auto& first = inner.begin()->second;
            const auto& last = inner.rbegin()->second;
            const std::size_t from = static_cast<std::size_t>(first.Index);
            const std::size_t to = static_cast<std::size_t>(last.Index + last.Length);
            cut = text.substr(from, to - from);
            text = text.substr(0, from) + kRowPlaceholder + text.substr(to);
        }
        std::size_t done = 0;
        for (const auto& match : valueMark().matches(text)) {
            literals.push_back(text.substr(done, match.index - done));
            marks.push_back({match.text, match.group("info")});
            done = match.index + match.length;
        }
        literals.push_back(text.substr(done));
        if (!cut.empty())
            for (std::string& literal : literals) replaceAll(literal, kRowPlaceholder, cut);
    }

    // The order of the cases matters: a leading $ asks for the path itself, then comes the row's
    // own column, then a dotted name left for the page. A row path of list.0000000002 turns $name
    // into the text list.0000000002.name.
    void render(const std::string& rowPath, const Hashtable& row, std::string& out) const {
        for (std::size_t i = 0; i < marks.size(); ++i) {
            out += literals[i];
            const Mark& mark = marks[i];
            if (mark.info.front() == '$') {
                std::string name = mark.info;
                replaceAll(name, "$", rowPath + ".");
                out += name;
            } else if (const Value* value = row.find(mark.info)) {
                out += textOf(*value);
            } else if (mark.info.find('.') != std::string::npos) {
                out += mark.text;  // a path from the root, for the page-level step
            } else {
                // Protected, so that the page-level step cannot fill a column missing in this row
                // from a page value of the same name.
                out += protectedMark(mark.info);
            }
        }
        out += literals.back();
    }
};

// The rows of a block; keepEnds keeps the row template's first and the joined rows' last
// character.
std::string blockRows(const std::string& name, const std::string& inner, const Hashtable& pageData, bool keepEnds) {
    // A path that leads nowhere or to a simple value makes the block disappear without an error.
    const Value* found = PageData::follow(pageData, name);
    const Hashtable* table = found ? found->get<Hashtable>() : nullptr;
    if (!table) return "";
    // Without keepEnds one character goes from the front of the template and one from the end of
    // the joined rows. A template of line feed, A, line feed with two rows thus gives A, line
    // feed, A.
    const RowPlan plan(keepEnds ? inner : withoutFirstChar(inner), keepEnds);
    const Hashtable noEntries;
    std::string joined;
    // The rows in the order of their keys.
    std::vector<const Hashtable::Entry*> ordered;
    ordered.reserve(table->size());
    for (const auto& entry : *table) ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : ordered) {
        // An entry that is not a table still makes a row; its plain column marks come out
        // protected.
        const Hashtable* row = entry->second.get<Hashtable>();
        plan.render(name + "." + entry->first, row ? *row : noEntries, joined);
    }
    if (!keepEnds && !joined.empty()) joined.resize(joined.size() - lastCharLength(joined));
    return joined;
}

// Reads the whole text as one number and fails on any left-over character; blanks around it, one
// sign, nan and infinity are accepted. For -1,250.5 the sign is noted, the comma dropped to get
// 1250.5, and the result negated.
bool parseNumber(std::string text, double& number) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.erase(0, 1);
    while (!text.empty() && blank(text.back())) text.pop_back();
    if (text.empty()) return false;
    bool negative = false;
    std::string body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.erase(0, 1);
    }
    if (lowerAscii(body) == "nan") {
        number = std::nan("");
        return true;
    }
    if (lowerAscii(body) == "infinity") {
        number = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    // Group separators of the integer part are allowed ("1,000"), as in the usual number reading.
    const std::size_t point = body.find_first_of(".eE");
    std::string digits;
    for (std::size_t i = 0; i < body.size(); ++i)
        if (!(body[i] == ',' && i < point && i > 0)) digits += body[i];
    // from_chars would itself take a minus sign and spellings such as inf; this check on the first
    // character keeps them out, so --5 and inf fail.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return false;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, number, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) return false;
    if (negative) number = -number;
    return true;
}

}  // namespace

Template::Template() : _tplData(std::make_shared<Hashtable>()) {
    PageData::registerTypes();
    _tplData->add("Init", _templateData.InitData);
    _tplData->add("Form", _templateData.FromData);
}

// Sets this object's path and the static one. TplBody builds its address from the static one, so
// the last call on any object counts for all.
void Template::TplDirPath(const std::string& path) {
    _tplDirPath = path;
    TemplateDirPath = path;
}

void Template::DataLoad(const std::string& key, const Value& obj) { TemplateTool::DataLoad(obj, key, *_tplData); }

// Stores the first row only, as column name to text, so a mark reaches a cell as key.column. A
// table without rows is refused before anything is stored, and an earlier entry of the key is
// replaced.
void Template::DataLoadDataTableInfo(const std::string& key, const DataTable& dataTable) {
    if (dataTable.rowCount() == 0) throw std::invalid_argument("the data table " + dataTable.TableName + " has no rows");
    auto table = std::make_shared<Hashtable>();
    for (std::size_t c = 0; c < dataTable.columns().size(); ++c)
        table->set(dataTable.columns()[c], dataTable.cell(0, c).text());
    _tplData->set(key, table);
}

std::string Template::TplBody(const std::string& tplFile) {
    const std::string baseUrl = _templateData.GetInitValue("HOST_PATH") + "/" + TemplateDirPath + "/" + tplFile;
    const std::string baseContent = "<BASE href='" + baseUrl + "'>";
    return _TplBody(tplFile, baseContent, baseUrl);
}

std::string Template::_TplBody(const std::string& tplFile, const std::string& baseContent, const std::string& baseUrl) {
    _TemplateCheck(tplFile);
    const auto found = TemplateBox.find(tplFile);
    if (found == TemplateBox.end()) return "ERR:400.001 找不到模板文件：" + baseUrl;
    // add throws on a key that is there already, so the table must hold no Tpl_BASE before this
    // line.
    _tplData->add("Tpl_BASE", baseContent);
    // A copy keeps the text valid whatever the include steps do to this entry through
    // _TemplateCheck.
    const std::string body = found->second.FileInfo;
    return (_autoBase ? baseContent + "\r\n" : std::string()) + _TemplateEdit(body, *_tplData);
}

// Builds a new TemplateFile on each call and then stores or drops the entry. Storing goes by
// TplKey and dropping by fileName, so lookups by name need the two to agree.
void Template::_TemplateCheck(const std::string& fileName) {
    TemplateObj::TemplateFile file(fileName);
    if (!file.IsDel) {
        const std::string key = file.TplKey;
        TemplateBox.insert_or_assign(key, std::move(file));
    } else {
        TemplateBox.erase(fileName);
    }
}

std::string Template::_TemplateEdit(const std::string& tplBody, const Hashtable& pageData) {
    std::string err;
    // Early includes come first, so that blocks, values and conditions in the included files are
    // processed like the page's own.
    std::string text = TemplateHandle::Load(TemplateRegex::validUtf8(tplBody), err);
    if (!err.empty()) return text;
    // Blocks go before page values, because a row's marks must be looked up in the row and the
    // page step would take them for page names.
    text = EditTpl_Begin(text, pageData, err);
    if (!err.empty()) return text;
    text = _TreatmentTemplateInfoDataInfo(text, pageData);
    // Conditions compare the text that has replaced the value marks, so they cannot come earlier.
    text = _TreatmentTemplateIF(text, pageData, err);
    if (!err.empty()) return text;
    // A file included here gets no values, blocks or conditions, as those steps are over. Its name
    // may itself have come from a value mark.
    text = EditTpl_INCLUDE(text, err);
    if (!err.empty()) return text;
    text = leadingBlanks().replace(text, [](const TemplateRegex::Match& match) { return "\n" + match.numbered[0]; });
    // Protected spellings become readable again now that no scan follows:
    // [%ErrTemplateMarkabErrTemplateMark%] turns into [% ab %], which shows the unfilled name on
    // the page.
    replaceAll(text, "[%ErrTemplateMark", "[% ");
    replaceAll(text, "ErrTemplateMark%]", " %]");
    replaceAll(text, "<!--ErrTemplateMark", "<!-- ");
    replaceAll(text, "BEGINErrTemplateMark", "BEGIN ");
    replaceAll(text, "ENDErrTemplateMark", "END ");
    replaceAll(text, "ErrTemplateMark-->", " -->");
    return text;
}

std::string TemplateHandle::Load(const std::string& tplBody, std::string& err) {
    return includeFiles(tplBody, preIncludeMark(), "T00201", err);
}

std::string Template::EditTpl_INCLUDE_Lood(const std::string& tplBody, std::string& err) {
    return TemplateHandle::Load(tplBody, err);
}

std::string Template::EditTpl_INCLUDE(const std::string& tplBody, std::string& err) {
    return includeFiles(tplBody, postIncludeMark(), "T00202", err);
}

// ---- Repeat blocks -------------------------------------------------------------------------

Template::MarkTable Template::__EditTpl_BeginGetMark(const std::string& tplBody) {
    // Both kinds of mark go into one map keyed by position, type 0 for a start and 1 for an end,
    // so walking the map walks the text.
    MarkTable marks;
    for (const auto& match : beginMark().matches(tplBody))
        marks[positionKey(match.index)] = {match.group("body"), "", 0, static_cast<int>(match.length),
                                           static_cast<int>(match.index)};
    for (const auto& match : endMark().matches(tplBody)) {
        const std::string name = match.group("body");
        // END IF fits the end pattern with IF as its name, but belongs to the condition step.
        if (lowerAscii(name) == "if") continue;
        marks[positionKey(match.index)] = {name, "", 1, static_cast<int>(match.length), static_cast<int>(match.index)};
    }
    return marks;
}

Template::MarkTable Template::EditTpl_BeginBodyGetMark(const std::string& tplBody) {
    MarkTable marks;
    for (const auto& match : innerBeginMark().matches(tplBody))
        marks[positionKey(match.index)] = {match.group("body"), "", 0, static_cast<int>(match.length),
                                           static_cast<int>(match.index)};
    for (const auto& match : innerEndMark().matches(tplBody)) {
        const std::string name = match.group("body");
        if (lowerAscii(name) == "if") continue;
        marks[positionKey(match.index)] = {name, "", 1, static_cast<int>(match.length), static_cast<int>(match.index)};
    }
    return marks;
}

Template::MarkTable Template::EditTpl_BeginGetMark(const std::string& tplBody) {
    MarkTable marks;
    for (const auto& match : beginMark().matches(tplBody))
        marks[positionKey(match.index)] = {match.group("body"), "", 0, static_cast<int>(match.length),
                                           static_cast<int>(match.index)};
    for (const auto& match : innerEndMark().matches(tplBody))
        marks[positionKey(match.index)] = {match.group("body"), "", 1, static_cast<int>(match.length),
                                           static_cast<int>(match.index)};
    return marks;
}

std::string Template::GetBeginGetMark(const std::string& tplBody) {
    std::string out = "<br />";
    for (const auto& [key, mark] : EditTpl_BeginGetMark(tplBody))
        out += "<br />" + key + " => " + (mark.Type == 0 ? kStart : kEnd) + " = " + mark.Name;
    return out;
}

int Template::Get_TplErrRow(const std::string& tplBody, int index) {
    // A mark at the very first character has no character before it: it is on line 1.
    if (index <= 0) return 1;
    const std::size_t end = std::min(static_cast<std::size_t>(index - 1), tplBody.size());
    return 1 + static_cast<int>(std::count(tplBody.begin(), tplBody.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

namespace {

std::string missingEnd(const std::string& text, const std::string& name, int index) {
    return "Err:T00301 缺少结束标记 [BEGIN " + name + "] 在行 (" + std::to_string(Template::Get_TplErrRow(text, index)) +
           ")";
}

std::string missingStart(const std::string& text, const std::string& name, int index) {
    return "Err:T00302 缺少开始标记 [END " + name + "] 在行 (" + std::to_string(Template::Get_TplErrRow(text, index)) +
           ")";
}

// Names in the order they first appear, each with the position of its last mark.
struct NameRecord {
    std::vector<std::pair<std::string, int>> names;
    std::unordered_map<std::string, std::size_t> at;
    // A name seen again keeps its place but takes the new position: A at 10, B at 40 and A at 90
    // leave A 90 and B 40. Errors therefore point at the last mark of a name.
    void record(const std::string& name, int index) {
        auto found = at.find(name);
        if (found == at.end()) {
            at.emplace(name, names.size());
            names.emplace_back(name, index);
        } else {
            names[found->second].second = index;
        }
    }
};

}  // namespace

// Each pass expands the pairs with no other block mark between them, so nested blocks resolve from
// the inside out: A around B takes two passes. The marks are scanned again before each pass, since
// positions have moved and rows may have brought in new marks.
std::string Template::EditTpl_Begin(const std::string& tplBody, const Hashtable& pageData, std::string& err) {
    err = "";
    std::string text = tplBody;
    while (true) {
        const MarkTable marks = __EditTpl_BeginGetMark(text);
        if (marks.empty()) break;
        NameRecord starts;
        NameRecord ends;
        for (const auto& [key, mark] : marks) (mark.Type == 0 ? starts : ends).record(mark.Name, mark.Index);
        std::unordered_set<std::string> paired;
        for (const auto& [name, index] : starts.names) {
            // This check goes by name, not by number: two starts and one end of the same name pass
            // here and are left to a later pass.
            if (!ends.at.count(name)) {
                err = missingEnd(text, name, index);
                return err;
            }
            paired.insert(name);
        }
        for (const auto& [name, index] : ends.names) {
            if (!paired.count(name)) {
                err = missingStart(text, name, index);
                return err;
            }
        }
        std::string next = EditTpl_ExeBegin(text, marks, pageData, err);
        if (!err.empty()) return err;
        if (next == text) {
            // No pair to expand while marks remain (an end mark before its start mark): the
            // first end mark has no start mark before it.
            for (const auto& [key, mark] : marks) {
                if (mark.Type == 1) {
                    err = missingStart(text, mark.Name, mark.Index);
                    return err;
                }
            }
        }
        text = std::move(next);
    }
    return text;
}

// Expands the start marks directly followed by an end mark. The positions in marks hold for
// tplBody only, so the blocks are first all cut out of it and afterwards found again by their
// text; replacing by position would shift the later ones.
std::string Template::EditTpl_ExeBegin(const std::string& tplBody, const MarkTable& marks, const Hashtable& pageData,
                                       std::string& err) {
    err = "";
    struct Block {
        std::string name, whole, inner;
    };
    std::vector<Block> blocks;
    std::unordered_set<std::string> seen;
    std::vector<const TemplateObj::TplMark*> ordered;
    for (const auto& [key, mark] : marks) ordered.push_back(&mark);
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        const auto& start = *ordered[i];
        const auto& end = *ordered[i + 1];
        if (start.Type != 0 || end.Type != 1) continue;
        // Crossed blocks end up here: start A, start B, end A, end B is reported as B lacking its
        // end.
        if (start.Name != end.Name) {
            err = missingEnd(tplBody, start.Name, start.Index);
            return err;
        }
        // A start at 10 of length 20 and an end at 50 of length 18 give a whole block from 10 to
        // 68 and an inner text from 30 to 50.
        const std::size_t from = static_cast<std::size_t>(start.Index);
        const std::size_t innerFrom = from + static_cast<std::size_t>(start.Length);
        const std::size_t to = static_cast<std::size_t>(end.Index + end.Length);
        Block block{start.Name, tplBody.substr(from, to - from),
                    tplBody.substr(innerFrom, static_cast<std::size_t>(end.Index) - innerFrom)};
        // Identical copies of one block are replaced together.
        if (seen.insert(block.whole).second) blocks.push_back(std::move(block));
    }
    std::string text = tplBody;
    for (const Block& block : blocks) replaceAll(text, block.whole, EditTpl_BeginData(block.name, block.inner, pageData));
    return text;
}

std::string Template::EditTpl_BeginData(const std::string& name, const std::string& inner, const Hashtable& pageData) {
    return blockRows(name, inner, pageData, false);
}

// Renders a single row; rowPath is what replaces $, and unlike in EditTpl_BeginData no character
// is dropped at either end.
std::string Template::EditTpl_BeginDataInfo(const std::string& rowPath, const std::string& rowTemplate,
                                            const Hashtable& row) {
    std::string out;
    RowPlan(rowTemplate).render(rowPath, row, out);
    return out;
}

std::string Template::TreatmentTemplateBeginData(const std::string& startMark, const std::string& beginBody,
                                                 const Hashtable& pageData) {
    return blockRows(startMark, beginBody, pageData, true);
}

std::string Template::TreatmentTemplateBeginDataInfo(const std::string& startMark, const std::string& beginBody,
                                                     const Hashtable& info) {
    std::string out;
    RowPlan(beginBody, true).render(startMark, info, out);
    return out;
}

// ---- Value marks of the page ---------------------------------------------------------------

std::map<std::string, std::string> Template::_TreatmentTemplateInfoGetMark(const std::string& tplBody) {
    std::map<std::string, std::string> marks;
    for (const auto& match : valueMark().matches(tplBody)) marks.emplace(match.text, match.group("info"));
    return marks;
}

std::string Template::_TreatmentTemplateInfoDataInfo(const std::string& tplBody, const Hashtable& pageData) {
    // One pass over the marks; equal mark texts are resolved once.
    std::unordered_map<std::string, std::string> resolved;
    return valueMark().replace(tplBody, [&](const TemplateRegex::Match& match) {
        auto found = resolved.find(match.text);
        if (found != resolved.end()) return found->second;
        const std::string info = match.group("info");
        // The path starts at the page's table, so list.0000000000.name reaches into a row. A name
        // without a value is protected, which the condition step then recognises.
        const Value* value = PageData::follow(pageData, info);
        return resolved.emplace(match.text, value ? textOf(*value) : protectedMark(info)).first->second;
    });
}

// ---- Condition blocks ----------------------------------------------------------------------

Template::IfMarkTable Template::_TreatmentTemplateIFGetMark(const std::string& tplBody) {
    IfMarkTable marks;
    for (const auto& match : ifMark().matches(tplBody)) {
        TemplateObj::TemplateMark mark;
        mark.IfInfo = match.group("body");
        mark.Type = 0;
        mark.Length = static_cast<int>(match.length);
        mark.Index = static_cast<int>(match.index);
        marks[positionKey(match.index)] = mark;
    }
    for (const auto& match : endIfMark().matches(tplBody)) {
        TemplateObj::TemplateMark mark;
        mark.IfInfo = "${body}";
        mark.Type = 1;
        mark.Length = static_cast<int>(match.length);
        mark.Index = static_cast<int>(match.index);
        marks[positionKey(match.index)] = mark;
    }
    return marks;
}

std::string Template::_GetIFGetMark(const std::string& tplBody) {
    std::string out = "<br />";
    for (const auto& [key, mark] : _TreatmentTemplateIFGetMark(tplBody))
        out += "<br />" + key + " => " + (mark.Type == 0 ? kStart : kEnd) + " ***** " + mark.IfInfo;
    return out;
}

void Template::_GetIFWhere() {
    // The operators with a leading % compare numbers and the others text. _IFBlockVerdict admits
    // only what stands here and _IFWhereExplace decides it, so a new operator needs an entry here
    // and a branch there.
    _HtIFWhere = {
        {"==", "字符等于"},   {"<>", "字符不等于"},   {"=-", "字符包含"},   {"-=", "字符不包含"},
        {"%==", "数字等于"},  {"%<>", "数字不等于"},  {"%>", "数字大于"},   {"%>=", "数字大于等于"},
        {"%<", "数字小于"},   {"%<=", "数字小于等于"},
    };
}

std::string Template::_PrintIFWhere() const {
    std::string out = "<br />表达式列表<br />";
    for (const auto& [op, description] : _HtIFWhere) out += op + " 表示 " + description + "<br />";
    return out;
}

// Gives 1 when the block stays, 2 when it goes and 0 when the condition cannot be judged. The key
// names must match those _IFBlockVerdict passes letter for letter, as an absent key reads as empty
// text.
int Template::_IFWhereExplace(const std::map<std::string, std::string>& where) const {
    const auto part = [&](const char* name) {
        const auto found = where.find(name);
        return found == where.end() ? std::string() : found->second;
    };
    const std::string a = part("Vlaues1");
    const std::string op = part("Where");
    const std::string b = part("Vlaues2");
    const auto unresolved = [](const std::string& operand) {
        return operand.find("[%ErrTemplateMark") != std::string::npos &&
               operand.find("ErrTemplateMark%]") != std::string::npos;
    };
    // An operand that no data filled keeps the block, whatever the operator.
    if (unresolved(a) || unresolved(b)) return 1;
    const auto verdict = [](bool holds) { return holds ? 1 : 2; };
    // 10 == 10.0 fails as text, while 10 %== 10.0 holds as numbers.
    if (op.empty() || op.front() != '%') {
        if (op == "==") return verdict(a == b);
        if (op == "<>") return verdict(a != b);
        if (op == "=-") return verdict(a.find(b) != std::string::npos);
        if (op == "-=") return verdict(a.find(b) == std::string::npos);
        return 0;
    }
    double x = 0;
    double y = 0;
    // An operand that is no number gives 0, which the caller turns into an error that ends the
    // page.
    if (!parseNumber(a, x) || !parseNumber(b, y)) return 0;
    // Two nan values count as equal, and %<> is false as soon as one side is nan; the ordered
    // comparisons are false with nan by themselves.
    const bool nan = std::isnan(x) || std::isnan(y);
    if (op == "%==") return verdict(x == y || (std::isnan(x) && std::isnan(y)));
    if (op == "%<>") return verdict(!nan && x != y);
    if (op == "%>") return verdict(x > y);
    if (op == "%>=") return verdict(x >= y);
    if (op == "%<") return verdict(x < y);
    if (op == "%<=") return verdict(x <= y);
    return 0;
}

namespace {

// The condition marks of a text while the condition step edits it. Each mark is keyed by its
// distance from the end of the text, so an edit leaves the keys of the marks after it alone;
// the map's order is text order. After an edit only the stretch around it is scanned again,
// from a window before it (longer than any condition mark) until the scan meets the old
// marks again, which gives the marks a full scan of the new text would give.
class ConditionMarks {
public:
    struct Mark {
        int type = 0;
        std::size_t length = 0;
        std::string info;
    };
    using Map = std::map<std::size_t, Mark, std::greater<>>;

    explicit ConditionMarks(const std::string& text) {
        for (const auto& match : ifMark().matches(text)) add(text.size(), match, 0);
        for (const auto& match : endIfMark().matches(text)) add(text.size(), match, 1);
    }

    const Map& marks() const { return marks_; }
    std::size_t starts() const { return counts_[0]; }
    std::size_t ends() const { return counts_[1]; }

    // Bytes before an edit that are scanned again: more than any condition mark can take.
    static constexpr std::size_t kWindow = 1024;

    // The text from..oldTo of a text of oldSize bytes was replaced, so that it now ends at newTo.
    void edited(std::string_view text, std::size_t oldSize, std::size_t from, std::size_t oldTo, std::size_t newTo) {
        // The subtraction relies on edits not growing the text. In 100 bytes a mark at 70 has key
        // 30; removing 40 bytes before it moves it to 30 of 60, and its key is still 30.
        const std::size_t newSize = text.size();
        const std::size_t delta = oldSize - newSize;
        std::vector<std::pair<std::size_t, Mark>> before;  // old index and mark
        // Marks that begin before the end of the edit are lifted out, to be restored or found anew
        // below.
        while (!marks_.empty() && oldSize - marks_.begin()->first < oldTo) {
            before.emplace_back(oldSize - marks_.begin()->first, marks_.begin()->second);
            erase(marks_.begin());
        }
        // The two kinds are scanned separately, as in the constructor, since a match of one
        // pattern does not move the other's scan.
        for (int type = 0; type < 2; ++type) {
            std::size_t resume = 0;
            for (const auto& [index, mark] : before) {
                // A mark that starts at least kWindow bytes before the edit returns under a key
                // for the new size. With from at 3000, marks up to 1976 return and the scan below
                // starts at 1977.
                if (mark.type != type || index + kWindow > from) continue;
                insert(newSize - index, mark);
                resume = index + mark.length;
            }
            std::size_t position = std::max(resume, from + 1 > kWindow ? from + 1 - kWindow : std::size_t(0));
            while (position > resume && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) --position;
            const TemplateRegex& regex = type == 0 ? ifMark() : endIfMark();
            std::vector<TemplateRegex::Match> found;
            bool synced = false;
            TemplateRegex::Match match;
            while (true) {
                // Past the edit both texts are the same, shifted by delta. If the old scan also
                // searched from this place, it went on to the same marks, so the rest can be kept.
                if (position >= newTo && meets(type, position + delta, oldSize, newSize - newTo)) {
                    synced = true;
                    break;
                }
                if (!regex.find(text, position, match)) break;
                position = match.index + match.length;
                found.push_back(std::move(match));
            }
            // The old marks of the stretch scanned again give way to the new ones.
            const std::size_t lastOld = synced ? position + delta : oldSize + 1;
            for (auto it = marks_.lower_bound(oldSize - oldTo); it != marks_.end();) {
                if (oldSize - it->first >= lastOld) break;
                if (it->second.type == type) it = erase(it);
                else ++it;
            }
            // Added after the removal, because a new mark behind the edit has a key in the range
            // just cleared.
            for (const auto& m : found) add(newSize, m, type);
        }
    }

private:
    void add(std::size_t size, const TemplateRegex::Match& match, int type) {
        insert(size - match.index, {type, match.length, type == 0 ? match.group("body") : std::string("${body}")});
    }
    void insert(std::size_t key, Mark mark) {
        // IF and END IF marks cannot begin at the same byte, so a key belongs to one mark and the
        // counts match the map.
        ++counts_[mark.type];
        marks_[key] = std::move(mark);
    }
    Map::iterator erase(Map::iterator it) {
        --counts_[it->second.type];
        return marks_.erase(it);
    }
    // Whether the old scan of this type also searched from oldPosition: it did unless the
    // position lies inside one of its marks. Old marks are those keyed at most oldKeys.
    bool meets(int type, std::size_t oldPosition, std::size_t oldSize, std::size_t oldKeys) const {
        // upper_bound gives the first mark behind oldPosition, and the walk back finds the nearest
        // mark of this type at or before it. A mark from 50 to 80 rules out position 60 but
        // neither 50 nor 80.
        auto it = marks_.upper_bound(oldSize - oldPosition);
        while (it != marks_.begin()) {
            --it;
            if (it->first > oldKeys) break;
            if (it->second.type != type) continue;
            const std::size_t index = oldSize - it->first;
            return !(index < oldPosition && oldPosition < index + it->second.length);
        }
        return true;
    }

    Map marks_;
    std::size_t counts_[2] = {0, 0};
};

}  // namespace

namespace {

// The text of the condition step: a finished head, which no later block reaches, and the live
// text after it. Blocks are removed by moving the live text's beginning forward over them, so
// that a removal costs the bytes before it in the live text, not the rest of the page.
class ConditionText {
public:
    explicit ConditionText(const std::string& text) : buffer_(text) {}

    std::string_view live() const { return std::string_view(buffer_).substr(begin_); }
    std::string whole() const { return head_ + std::string(live()); }

    // Removes length bytes at position of the live text.
    void erase(std::size_t position, std::size_t length) {
        // The bytes before the gap slide forward over it: in abXXcd, position 2 and length 2 move
        // ab onto XX, and the live text then starts at that ab and reads abcd. memmove is needed
        // as the ranges can overlap.
        char* data = buffer_.data() + begin_;
        std::memmove(data + length, data, position);
        begin_ += length;
    }

    // Moves the live text before position (a character boundary) into the head.
    void finish(std::size_t position) {
        head_.append(buffer_, begin_, position);
        begin_ += position;
        // Dead bytes are dropped only when they pass half of the buffer, so the rest is not copied
        // again for each block.
        if (begin_ > buffer_.size() / 2) {
            buffer_.erase(0, begin_);
            begin_ = 0;
        }
    }

private:
    std::string head_;
    std::string buffer_;
    std::size_t begin_ = 0;
};

}  // namespace

std::string Template::_TreatmentTemplateIF(const std::string& tplBody, const Hashtable& pageData, std::string& err) {
    (void)pageData;  // the value marks of the conditions were resolved by the page-level step
    err = "";
    ConditionText text(tplBody);
    ConditionMarks scan(tplBody);
    // An odd number of marks cannot pair up; it leaves the loop and ends in the 3007 error, while
    // zero marks end in success.
    while (scan.marks().size() >= 2 && scan.marks().size() % 2 == 0) {
        if (scan.starts() > scan.ends()) {
            err = "ERR:3001 缺少结束标记 [IF] (有多余的开始标记）" + _GetIFGetMark(text.whole());
            return err;
        }
        if (scan.ends() > scan.starts()) {
            err = "ERR:3002 缺少开始标记 [IF] (有多余的结束标记）" + _GetIFGetMark(text.whole());
            return err;
        }
        // One block: the first start mark whose next mark is an end mark.
        auto start = scan.marks().end();
        // In IF, IF, END IF, END IF the second start is taken first. Inner conditions are thus
        // judged even when the outer block is going to be removed, and an error in one ends the
        // page.
        for (auto it = scan.marks().begin(); std::next(it) != scan.marks().end(); ++it) {
            if (it->second.type == 0 && std::next(it)->second.type == 1) {
                start = it;
                break;
            }
        }
        if (start == scan.marks().end()) {
            err = "ERR:3008 标记对应错误" + _GetIFGetMark(text.whole());
            return err;
        }
        const auto end = std::next(start);
        const int verdict = _IFBlockVerdict(start->second.info, err);
        if (!err.empty()) return err;
        // Keys become positions by subtraction from the live size: size 500, a start with key 400
        // and length 30 and an end with key 300 give a block from 100 with its inner text from 130
        // to 200.
        const std::size_t oldSize = text.live().size();
        const std::size_t from = oldSize - start->first;
        const std::size_t innerFrom = from + start->second.length;
        const std::size_t innerTo = oldSize - end->first;
        const std::size_t oldTo = innerTo + end->second.length;
        if (verdict == 1) {
            // The end mark goes first; taking out the start mark first would shift innerTo.
            text.erase(innerTo, oldTo - innerTo);
            text.erase(from, innerFrom - from);
        } else {
            text.erase(from, oldTo - from);
        }
        // What is left of the block is its kept inner text or nothing, and that fixes the new end
        // of the edit. The iterators start and end must not be used after this call, as it erases
        // their marks.
        scan.edited(text.live(), oldSize, from, oldTo, from + (verdict == 1 ? innerTo - innerFrom : 0));
        // Text well before the first mark left is reached by no later block or scan.
        const std::string_view live = text.live();
        const std::size_t first = scan.marks().empty() ? live.size() : live.size() - scan.marks().begin()->first;
        // With the first mark at 5000 the cut falls at 3976, keeping kWindow bytes for the next
        // rescan. The marks need no update, since their keys count from the end.
        if (first > 2 * ConditionMarks::kWindow) {
            std::size_t done = first - ConditionMarks::kWindow;
            while (done > 0 && (static_cast<unsigned char>(live[done]) & 0xC0) == 0x80) --done;
            text.finish(done);
        }
    }
    if (!scan.marks().empty()) {
        err = "ERR:3007 缺少标记 [IF]" + _GetIFGetMark(text.whole());
        return err;
    }
    return text.whole();
}

// Gives 1 or 2 as _IFWhereExplace does, or 0 with err set. The three errors tell apart a condition
// that does not split in three, an unknown operator and operands that cannot be judged; each lists
// the operators.
int Template::_IFBlockVerdict(const std::string& condition, std::string& err) {
    err = "";
    _GetIFWhere();
    TemplateRegex::Match parts;
    if (!conditionSplit().match(condition, parts)) {
        err = "ERR:3009 表达式错误语法 [IF " + condition + "]" + _PrintIFWhere();
        return 0;
    }
    if (!_HtIFWhere.count(parts.group("a2"))) {
        err = "ERR:3010 无法找到表达式判定语句 [IF " + condition + "]" + _PrintIFWhere();
        return 0;
    }
    const int verdict =
        _IFWhereExplace({{"Vlaues1", parts.group("a1")}, {"Where", parts.group("a2")}, {"Vlaues2", parts.group("a3")}});
    if (verdict == 0) err = "ERR:3011 条件表达式错误 [IF " + condition + "]" + _PrintIFWhere();
    return verdict;
}

// Resolves one block per call, the first start directly followed by an end. marks must come from
// this tplBody, and the returned text has to be scanned anew before another call, because the
// positions behind the block have moved.
std::string Template::_TreatmentTemplateIF(const std::string& tplBody, const IfMarkTable& marks, std::string& err) {
    err = "";
    std::vector<const TemplateObj::TemplateMark*> ordered;
    for (const auto& [key, mark] : marks) ordered.push_back(&mark);
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        const auto& start = *ordered[i];
        const auto& end = *ordered[i + 1];
        if (start.Type != 0 || end.Type != 1) continue;
        const int verdict = _IFBlockVerdict(start.IfInfo, err);
        if (!err.empty()) return err;
        const std::size_t from = static_cast<std::size_t>(start.Index);
        const std::size_t innerFrom = from + static_cast<std::size_t>(start.Length);
        const std::size_t innerTo = static_cast<std::size_t>(end.Index);
        const std::size_t to = innerTo + static_cast<std::size_t>(end.Length);
        std::string out = tplBody.substr(0, from);
        if (verdict == 1) out.append(tplBody, innerFrom, innerTo - innerFrom);
        out.append(tplBody, to, std::string::npos);
        return out;
    }
    err = "ERR:3008 标记对应错误" + _GetIFGetMark(tplBody);
    return err;
}
