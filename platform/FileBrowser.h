#pragma once
#include <functional>
#include <memory>
#include <string>

// A file browser for one file of any kind: its title and the text of its select button. The
// answer never comes within the call: it arrives through the main-thread queue with the chosen
// paths, comma-separated, or "" when the user cancelled or nothing could be shown. Main thread
// only.
namespace platform {

class FileBrowser {
public:
    virtual ~FileBrowser() = default;
    virtual void browseFile(const std::string& title, const std::string& selectText,
                            std::function<void(const std::string& paths)> answered) = 0;
};

FileBrowser& fileBrowser();
// Installs the browser; null puts the desktop one back.
void installFileBrowser(std::shared_ptr<FileBrowser> browser);

}  // namespace platform
