/*
 * Keeps the lists of attachments that failed to upload or download, and a few scratch texts, as
 * unencrypted preferences. Each list is one comma-joined text: it is split on reading, changed as
 * a vector and joined again on writing. All access goes through readPlain and storePlain, which
 * fix the encryption flag to false, so readers and writers agree on the form.
 */
#include "data/QorVar.h"

#include <algorithm>

#include "data/AppTool.h"
#include "data/ConstVar.h"

namespace QorVar {
namespace {

std::string failedListKey(bool isDownLoad) {
    return isDownLoad ? std::string(ConstVar::KeyGlobalDownloadFailedAttachPaths)
                      : std::string(ConstVar::KeyGlobalUploadFailedAttachPaths);
}

// Split at every ",", keeping empty entries between commas; the empty text gives no entries.
std::vector<std::string> splitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The piece after the last comma counts too, so "a," gives "a" and an empty entry.
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

void storePlain(const std::string& key, const std::string& text) { AppTool::SetString(key, text, false); }
std::string readPlain(const std::string& key) { return AppTool::GetString(key, false); }

}  // namespace

std::vector<std::string> GetFailedAttachments(bool isDownLoad) {
    return splitAtComma(readPlain(failedListKey(isDownLoad)));
}

void RefreshFailedAttachments(const std::string& paths, bool isDownLoad, bool isAdd) {
    // Held from the read to the write; otherwise two threads could start from the same list and
    // the later write would lose the other's change.
    std::lock_guard lock(lockAttachment);
    const std::string key = failedListKey(isDownLoad);
    std::vector<std::string> list = splitAtComma(readPlain(key));
    if (paths.empty()) return;
    bool changed = false;
    for (const std::string& entry : splitAtComma(paths)) {
        // Searched anew for each entry, because push_back and erase invalidate iterators. It also
        // sees entries added just before, so adding "a,a" stores "a" once.
        const auto found = std::find(list.begin(), list.end(), entry);
        if (isAdd && found == list.end()) {
            list.push_back(entry);
            changed = true;
        } else if (!isAdd && found != list.end()) {
            list.erase(found);
            changed = true;
        }
    }
    if (!changed) return;
    std::string joined;
    // Empty entries at the end would leave trailing commas, which are then cut: "a" and an empty
    // entry are stored as "a". A list emptied by removals is stored as the empty text.
    for (size_t i = 0; i < list.size(); ++i) joined += (i > 0 ? "," : "") + list[i];
    while (!joined.empty() && joined.back() == ',') joined.pop_back();
    storePlain(key, joined);
}

// Despite its name, this overload writes the text; the one without parameters reads it.
void getGlobalTempChangeForReport(const std::string& text) {
    storePlain(std::string(ConstVar::KeyGlobalTempChangeForReport), text);
}
std::string getGlobalTempChangeForReport() { return readPlain(std::string(ConstVar::KeyGlobalTempChangeForReport)); }

void setGlobalNewItems(const std::string& text) { storePlain(std::string(ConstVar::KeyGlobalNewItems), text); }
std::string getGlobalNewItems() { return readPlain(std::string(ConstVar::KeyGlobalNewItems)); }

void setGlobalOldSel(const std::string& text) { storePlain(std::string(ConstVar::KeyGlobalOldSel), text); }
std::string getGlobalOldSel() { return readPlain(std::string(ConstVar::KeyGlobalOldSel)); }

// Replaces the stored text; nothing is appended to it.
void addGlobalTempNotesItems(const std::string& text) {
    storePlain(std::string(ConstVar::KeyGlobalTempNotesItems), text);
}
std::string getGlobalTempNotesItems() { return readPlain(std::string(ConstVar::KeyGlobalTempNotesItems)); }

}  // namespace QorVar
