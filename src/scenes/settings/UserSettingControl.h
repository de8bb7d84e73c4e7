#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "data/t_user.h"
#include "host/SubPanel.h"
#include "platform/Routine.h"

class DrawingPad;
class SignaturePad;

// The user settings over the main menu: the user's signature (drawn on the pad, generated
// from the name, picked from the gallery or photographed), saved into the user row and
// uploaded; and the way to log out, change the password, troubleshoot, report a problem with
// an archive of today's log and the database, and clear the local data. Main thread only.
class UserSettingControl : public SubPanel {
public:
    // ---- Template fields
    platform::Node* SaveNoteBtn = nullptr;
    platform::Node* CancelNoteBtn = nullptr;
    platform::Node* PhotoBtn = nullptr;
    platform::Node* ImageBtn = nullptr;
    platform::Node* DrawBtn = nullptr;
    platform::Node* GenerateBtn = nullptr;
    ::SignaturePad* SignaturePad = nullptr;
    platform::Node* SigPadOKBtn = nullptr;
    platform::Node* SigPadCancelBtn = nullptr;
    platform::Node* SigPadClearBtn = nullptr;
    ::DrawingPad* DrawingPad = nullptr;
    platform::Node* ReportProblemBtn = nullptr;
    platform::Node* ClearLocalDataBtn = nullptr;
    platform::Node* PasswordBtn = nullptr;
    platform::Node* LogoutBtn = nullptr;
    platform::Node* TroubleBtn = nullptr;
    platform::Node* PhotosContainer = nullptr;

    std::map<std::string, std::any> _showParams;
    // The row handed in as "user", changed in place by a save; null without one.
    std::shared_ptr<t_user> _user;
    VeskCallBack::CallBackFunction _saveEnd;
    // The signature shown: one entry after every show or change, a PNG data URI or "".
    std::vector<std::string> signImageList;

    // Show parameters {"user": the t_user row}; imagedata is the current signature (empty for
    // none); saveEnd (may be empty) runs after a save.
    void Show(std::map<std::string, std::any> showParams, const std::string& imagedata,
              VeskCallBack::CallBackFunction saveEnd);
    void Hide();
    std::any getUrlParam(const std::string& key) const;
    void OnSave();
    // The drawing pad's screen rectangle, scaled to 570 x 120, as the signature.
    platform::Routine captureDrawingPad();
    platform::Routine onCloseDrawingPad();
    // The problem report with its archive (only ever given a non-empty text).
    void sendProblem(const std::string& text);

    // "data:image/png;base64," and the PNG of the picture scaled to the signature's 570 x 120.
    static std::string signatureOf(const platform::ui::Texture& screen);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine rebuildSignatureCell();
    void refreshSignatureCell();
    void applyPicture(const std::any& text);
    void reportProblem();
    void clearLocalData();
};
