#pragma once
#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/VeskCallBack.h"
#include "data/inspection_notesEx.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_editor/EditorPanels.h"

class MyToggleGroup;
class SceneEditInspectionReport;

// The notes of one checklist item of one unit, sliding in over the report editor. The current
// tab lists the notes of this report: the pending new notes of the item on the unit's vehicle,
// the notes saved with the report's item row, then the notes of the vehicle's open or noted
// repair-request items for the item. The all tab lists every note of the item on the vehicle.
// New opens the editor's new-note panel; after a note is added the panel reloads, recounts the
// item's notes and repaints its row. Reads only; writes nothing to the database. Main thread
// only.
class NotesControl : public ItemNotesPanel {
public:
    using ShowParams = EditorPanels::ShowParams;

    // ---- Template fields
    platform::Node* NewNoteBtn = nullptr;
    MyToggleGroup* NoteTypeGroup = nullptr;
    // The current tab's toggle, named "current" in the group.
    platform::ui::Toggle* CurrentToggle = nullptr;
    platform::ui::Toggle* AllToggle = nullptr;
    platform::ui::Toggle* ShowHistoryToggle = nullptr;
    platform::Node* CurrentNotesContainer = nullptr;
    platform::Node* AllNotesContainer = nullptr;

    ShowParams _showParams;
    std::string m_inspobjectid = "-1";
    std::string m_inspectionid = "-1";
    std::optional<int> m_templateid = -1;
    // The vehicle of the unit the item belongs to (power unit or trailer).
    std::optional<int> m_vehicleidNote = -1;
    // The report's power unit.
    std::optional<int> m_vehicleid = -1;
    std::optional<int> m_itemtype = 0;
    std::optional<int> m_itemid = -1;
    std::optional<int> m_noitem;
    std::optional<int> m_isreadonly;
    std::shared_ptr<InspectionItemData> _data;
    VeskCallBack::CallBackFunction _saveEnd;
    std::vector<inspection_notesEx> _currentNoteList;
    std::vector<inspection_notesEx> _historyNoteList;
    int loadedNoteCount = 0;
    static std::mutex LockLoadNote;

    static constexpr const char* kCurrentTabName = "current";
    static constexpr const char* kRowPath = "Game2D/Controls/Notes/NoteItem";
    static constexpr const char* kRowName = "NoteItem";
    static constexpr const char* kNoDefectText =
        "New notes added without defect being marked.  Please confirm that there’s no defect on this item.";

    // Keys "inspobjectid", "inspectionid" (texts), "templateid", "notevehicleid", "vehicleid",
    // "itemtype", "itemid", "noitem", "isreadonly" (ints), each may be absent, and "data" (the
    // item's std::shared_ptr<InspectionItemData>). The callback is held and never run.
    void Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) override;
    void Hide();
    // Opens the new-note panel for the item, starting with that photo (a bare file name) when
    // not empty.
    void AddNote(const std::string& photo);
    // The pending new notes of the item on the unit's vehicle and the notes saved with its
    // report row; request notes do not count.
    int NotesCount() const;
    // The current tab (false) or the all tab (true); a tab whose list is empty loads it.
    void changeType(bool isAll);
    // The show parameter of the key; an empty value when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;

    static void RegisterComponents();

protected:
    void awake() override;

private:
    SceneEditInspectionReport* editor() const;
    void selectCurrentTab();
    void inittempnotesdata();
    void inithistorydata();
    platform::Routine _reloadList(bool isAll, int generation);
    void noteLoaded(bool isAll, int generation, size_t rows);
    void afterNoteSaved();
    // Each list build of a tab takes a new one; an older build stops at its next step.
    int generation_[2] = {0, 0};
};
