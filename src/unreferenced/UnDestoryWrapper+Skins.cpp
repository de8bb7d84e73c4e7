// The host's skin archives from the earlier product: the user's skin, else the default one.
// A skin is loaded only from a file inside the data or packaged folders, or from an https://
// address whose archive has the configured SHA-256; any other location counts as a failed load.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "data/AppConfig.h"
#include "data/FileTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/WwwTool.h"
#include "platform/PackagedFiles.h"
#include "platform/Paths.h"
#include "unreferenced/ResourceArchive.h"

namespace {

namespace fs = std::filesystem;

struct Skin {
    const char* what;
    std::string url;
    std::string sha256;
};

Skin userSkin() {
    const std::string& configured = AppConfig::skinUser();
    return {"the user skin", configured.empty() ? "file://" + FileTool::GetDirPath("Export/Windows/") + "14" : configured,
            AppConfig::skinUserSha256()};
}

Skin defaultSkin() {
    const std::string& configured = AppConfig::skinDefault();
    return {"the default skin",
            configured.empty() ? "file://" + FileTool::GetDirPath("Export/Windows/") + "00" : configured,
            AppConfig::skinDefaultSha256()};
}

// Whether the path, with its links and ".." steps resolved, lies inside the folder.
bool inside(const fs::path& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error || root.empty()) return false;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return false;
    auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    // A trailing "/" of the folder leaves an empty last element.
    return (rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty())) && at != resolved.end();
}

// Why the skin's location may not be loaded; "" when it may.
std::string refusal(const Skin& skin) {
    if (skin.url.rfind("https://", 0) == 0)
        return skin.sha256.empty() ? "an https:// address without its SHA-256" : "";
    if (skin.url.rfind("file://", 0) != 0) return "neither a file nor an https:// address";
    const std::string path = skin.url.substr(7);
    // The transport undoes percent-escapes in a file address, which would hide ".." steps.
    if (path.empty() || path.front() != '/' || path.find_first_of("%?#") != std::string::npos)
        return "not a plain absolute file path";
    const bool packagedFolder = !platform::packagedFilesAreAddressed() && inside(path, platform::packagedFilesPath());
    if (!inside(path, FileTool::GetDirPath()) && !packagedFolder) return "a file outside the data and packaged folders";
    return "";
}

VeskCallBack::CallBackFunction callbackOf(const std::any& parms, const char* handler) {
    if (!parms.has_value()) return nullptr;
    if (const auto* callback = std::any_cast<VeskCallBack::CallBackFunction>(&parms)) return *callback;
    FileTool::FileLog(std::string(handler) + ": the callback is of another kind", VarnuEnum::LogLevel::Error);
    return nullptr;
}

// The archive of a result: null for none, for a value of another kind (logged) and for an
// archive without the configured hash (logged).
std::shared_ptr<ResourceArchive> archiveOf(const std::any& value, const Skin& skin, const char* handler) {
    if (!value.has_value()) return nullptr;
    const auto* archive = std::any_cast<std::shared_ptr<ResourceArchive>>(&value);
    if (!archive) {
        FileTool::FileLog(std::string(handler) + ": the result is no archive", VarnuEnum::LogLevel::Error);
        return nullptr;
    }
    if (*archive && !skin.sha256.empty() && (*archive)->sha256() != skin.sha256) {
        FileTool::FileLog(std::string(handler) + ": " + skin.what + " does not have its SHA-256",
                          VarnuEnum::LogLevel::Warn);
        return nullptr;
    }
    return *archive;
}

}  // namespace

void UnDestoryWrapper::LoadUserAsset(CallBackFunction callBack) {
    if (SkinArchive) {
        if (callBack) callBack();
        return;
    }
    const Skin skin = userSkin();
    if (const std::string why = refusal(skin); !why.empty()) {
        FileTool::FileLog("LoadUserAsset: " + std::string(skin.what) + " is refused: " + why, VarnuEnum::LogLevel::Warn);
        _success(std::any(callBack), std::any());
        return;
    }
    const platform::Weak<UnDestoryWrapper> self(this);
    auto handler = [self](std::any parms, std::any archive) {
        if (UnDestoryWrapper* host = self.get()) host->_success(std::move(parms), std::move(archive));
    };
    WwwTool::RequestAsset(this, skin.url, std::any(callBack), handler, handler);
}

void UnDestoryWrapper::_success(std::any parms, std::any archive) {
    const CallBackFunction callBack = callbackOf(parms, "_success");
    std::shared_ptr<ResourceArchive> loaded = archiveOf(archive, userSkin(), "_success");
    if (!loaded) {
        LoadDefaultAsset(callBack);
        return;
    }
    SkinArchive = std::move(loaded);
    if (callBack) callBack();
}

void UnDestoryWrapper::LoadDefaultAsset(CallBackFunction callBack) {
    const Skin skin = defaultSkin();
    if (const std::string why = refusal(skin); !why.empty()) {
        FileTool::FileLog("LoadDefaultAsset: " + std::string(skin.what) + " is refused: " + why,
                          VarnuEnum::LogLevel::Warn);
        _successDefault(std::any(callBack), std::any());
        return;
    }
    const platform::Weak<UnDestoryWrapper> self(this);
    auto handler = [self](std::any parms, std::any archive) {
        if (UnDestoryWrapper* host = self.get()) host->_successDefault(std::move(parms), std::move(archive));
    };
    WwwTool::RequestAsset(this, skin.url, std::any(callBack), handler, handler);
}

void UnDestoryWrapper::_successDefault(std::any parms, std::any archive) {
    const CallBackFunction callBack = callbackOf(parms, "_successDefault");
    if (std::shared_ptr<ResourceArchive> loaded = archiveOf(archive, defaultSkin(), "_successDefault"))
        SkinArchive = std::move(loaded);
    if (callBack) callBack();
}
