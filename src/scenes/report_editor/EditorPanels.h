#pragma once
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/SubcodeMM.h"
#include "data/VeskCallBack.h"
#include "host/SubPanel.h"
#include "platform/Node.h"

// What the report editor asks of the panels that slide in over it. The panels themselves are
// built above the editor (src/panels/item) and derive from these; the editor's template names
// them, and a test can put a stand-in of its own in their place.
struct EditorPanels {
    using ShowParams = std::map<std::string, std::any>;
    EditorPanels() = delete;
};

// The item defect panel of one checklist row.
class ItemDetailPanel : public SubPanel {
public:
    // The row's show parameters; isFromCheckD tells an added item's D toggle from a name tap.
    // saveEnd is the position callback, prev and next get the shown item state.
    virtual void Show(EditorPanels::ShowParams showParams, bool isFromCheckD, VeskCallBack::CallBackFunction saveEnd,
                      VeskCallBack::CallBackByOneObj prevCallback, VeskCallBack::CallBackByOneObj nextCallback) = 0;
    // Loads another row while the panel stays open (the same keys as Show).
    virtual void ReloadData(EditorPanels::ShowParams showParams) = 0;
    // After the notes panel saved a note while this panel is open: the notes button's count,
    // then the question for a defect when none is marked.
    virtual void RefreshNoteBtnTitle(int count) = 0;
    virtual void CheckHasDefectedBeforeNotes() = 0;
    // The defect state of every sub-code of the shown item as the panel holds it now (id and
    // type as chosen, checked flag, date); the help notes dialog groups the item's sub-codes by
    // these types. Empty until the panel has loaded an item.
    virtual std::vector<SubcodeMM> DefectSubcodes() const { return {}; }

    // The panel's Prev and Next buttons, which the editor's position callback shows and hides
    // by scale; none by default.
    virtual platform::Node* PrevButton() const { return nullptr; }
    virtual platform::Node* NextButton() const { return nullptr; }
};

// The panel that writes a new note (text and photos) of one checklist row into the editor's
// pending notes. photo, when not empty, is the note's first photo (a bare file name).
class NewNotePanel : public SubPanel {
public:
    virtual void Show(EditorPanels::ShowParams showParams, const std::string& photo,
                      VeskCallBack::CallBackFunction afterSave) = 0;
};

// The help texts of one checklist item.
class HelpNotesPanel : public SubPanel {
public:
    virtual void Show(std::optional<int> itemid, std::optional<int> vehicleid, std::shared_ptr<InspectionItemData> data,
                      VeskCallBack::CallBackFunction saveEnd) = 0;
};

// The notes of one checklist row.
class ItemNotesPanel : public SubPanel {
public:
    virtual void Show(EditorPanels::ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) = 0;
};

// The dialog that adds checklist items from outside the report's template.
class AddItemPanel : public SubPanel {
public:
    virtual void Show(EditorPanels::ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) = 0;
};
