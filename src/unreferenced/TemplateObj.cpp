/*
 * Loads a template file's text into an entry and looks up page values as text. Building an entry
 * from a name forms the full path and loads at once: the load checks that the name stays inside
 * the folder, then takes the text and the write time. An entry still without text gets IsDel set,
 * unless an exception cuts the load short.
 */
#include "unreferenced/TemplateObj.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "data/FileTool.h"
#include "unreferenced/TemplateTool.h"

namespace fs = std::filesystem;

namespace {

// The file's last-write time as a wall-clock value of millisecond precision.
DateTime lastWriteTime(const fs::path& path) {
    const auto written = fs::last_write_time(path);
    // The file clock may count from another epoch, so it is converted before milliseconds are
    // taken.
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return DateTime::fromWallMs(ms);
}

// Template names stay inside the template folder: no absolute path, no "..", and no link that
// leads out of it.
bool insideFolder(const std::string& folder, const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(fs::path(folder) / name, error);
    if (error) return false;
    // Comparing part by part keeps "/x/tpl2/a" from counting as inside "/x/tpl", which a plain
    // string prefix test would allow.
    const auto [end, at] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return end == base.end();
}

}  // namespace

TemplateObj::TemplateFile::TemplateFile() : UpTime(DateTime::now()) {}

TemplateObj::TemplateFile::TemplateFile(const std::string& tplName) : UpTime(DateTime::now()) {
    FilePath = FileTool::GetDirPath("HTMLTPL") + "/" + tplName;
    LoadTplFile();
}

void TemplateObj::TemplateFile::LoadTplFile() {
    // Text once loaded is kept; a changed file is read only while FileInfo is empty.
    if (!FileInfo.empty()) return;
    try {
        const std::string folder = FileTool::GetDirPath("HTMLTPL");
        const std::string name = FilePath.rfind(folder + "/", 0) == 0 ? FilePath.substr(folder.size() + 1) : FilePath;
        if (insideFolder(folder, name) && fs::is_regular_file(FilePath)) {
            const DateTime written = lastWriteTime(FilePath);
            // UpTime starts as the construction time, so a first load normally reads; an empty
            // file is not read again until its write time changes.
            if (written != UpTime) {
                TplKey = name;
                for (char& c : TplKey)
                    if (c == '\\') c = '/';
                FileInfo = TemplateTool::ReadFile(FilePath);
                UpTime = written;
            }
        }
        if (FileInfo.empty()) IsDel = true;
    } catch (const std::exception&) {
        // The entry stays as it was.
    }
}

TemplateObj::TplData::TplData() : InitData(std::make_shared<Hashtable>()), FromData(std::make_shared<Hashtable>()) {}

std::string TemplateObj::TplData::GetInitValue(const std::string& key) const {
    // A missing key and an empty text both give "".
    const auto* value = InitData->find(key);
    return value ? value->text() : "";
}
