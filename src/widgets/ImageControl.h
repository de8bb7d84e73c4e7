#pragma once
#include <string>

#include "host/SubPanel.h"
#include "platform/ui/Graphic.h"

class ScaleTouch;

// The scene's full-screen photo viewer with pinch zoom: a stored photo of the attachments
// folder (downloaded from the server first when it is missing and the device is online), or a
// signature given as a PNG data URI. It slides in at once and the photo follows; the host's
// loading count goes up for the wait and down again on every way it can end. Only a bare file
// name in the attachments folder is opened. Main thread only.
class ImageControl : public SubPanel {
public:
    // ---- Template fields
    // The area around the photo; a tap on it closes the viewer.
    platform::Node* PhotosContainer = nullptr;
    platform::ui::Image* PhotoImage = nullptr;
    // May be absent.
    ::ScaleTouch* ScaleTouch = nullptr;

    void Show(const std::string& path);
    void ShowBase64(const std::string& data);
    void Hide();
    void ResetScale();

    static void RegisterComponents();

protected:
    void awake() override;

private:
    // Loads the file into the photo; the loading count goes down when it is in place (or
    // could not be read).
    void loadFile(const std::string& path);
    // The photo stays empty: the loading count goes down.
    void showNothing();
};
