#pragma once
#include <any>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/InputField.h"
#include "scenes/report_editor/EditorPanels.h"

// The panel on which a driver writes a new note for one checklist item of one unit and attaches
// photos taken with the camera or picked from the gallery. Save appends the note to the report
// editor's pending notes (it reaches the database with the report's save), slides the panel
// out and calls the opener back. Photos are bare file names of the attachments folder; a
// photo file of a cancelled note stays there. Main thread only.
class NewNoteControl : public NewNotePanel {
public:
    // ---- Template fields
    platform::ui::InputField* NoteNameInput = nullptr;
    platform::Node* SaveNoteBtn = nullptr;
    platform::Node* CancelNoteBtn = nullptr;
    platform::Node* PhotoBtn = nullptr;
    platform::Node* ImageBtn = nullptr;
    platform::Node* PhotosContainer = nullptr;

    EditorPanels::ShowParams _showParams;
    // The note's photos in the order they were added.
    std::vector<std::string> noteImageList;
    VeskCallBack::CallBackFunction _saveEnd;
    // Set while the text is typed: the panel relayouts every frame meanwhile.
    bool _refreshTextHeight = false;

    static constexpr const char* kCellName = "PhotoCell";
    static constexpr const char* kCellPath = "Game2D/Controls/Photos/PhotoCell";
    static constexpr const char* kSaveNotesToast = "Save Notes";
    static constexpr const char* kEmptyNoteToast = "notes can not be null";
    static constexpr int kInspectionNote = 1;

    // Keys "templateid", "itemid", "notevehicleid", "itemtype" (ints, each may be absent),
    // "inspobjectid" (text); "inspectionid" and "vehicleid" are read and not used. photo, when
    // not empty, becomes the note's first photo.
    void Show(EditorPanels::ShowParams showParams, const std::string& photo,
              VeskCallBack::CallBackFunction afterSave) override;
    // Validates the text and appends the note to the editor's pending notes.
    void OnSave();
    void Hide();
    std::any getUrlParam(const std::string& key) const;
    // Adds a photo the camera or the gallery handed over (a bare name; anything else is
    // logged and left out) and rebuilds the cells.
    void addPhoto(const std::string& shortName);

    static void RegisterComponents();

protected:
    void awake() override;
    void update() override;

private:
    void rebuildCells();
    platform::Routine buildCells();
    int cellsGeneration_ = 0;
};
