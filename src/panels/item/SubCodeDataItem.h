#pragma once
#include <string>

#include "data/SubcodeMM.h"
#include "data/VeskCallBack.h"
#include "data/checklist_item_subcodesEx.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// One defect sub-code of the item defect panel: a select toggle, "code.name", and for a
// repaired sub-code a badge with its status word. The row keeps the entry it was bound to and a
// working copy of it; every edit goes to the working copy, which the panel's save reads back.
// Which list of the panel the row lies in is its marked state. A tap on the row flips the
// toggle and tells the panel; a tap on the badge asks the panel to undo the repair, unless the
// repair is on record and locked. Main thread only.
class SubCodeDataItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Toggle* SelToggle = nullptr;
    platform::ui::Text* NameText = nullptr;
    platform::ui::Text* RepaireStatusText = nullptr;
    // Separator; never touched.
    platform::Node* spitLine = nullptr;
    platform::Node* SelectMask = nullptr;
    platform::Node* RepaireMask = nullptr;

    // Called with (boxed bool: the select toggle's state, this row).
    VeskCallBack::CallBackByTwoObj _selectCallback;
    VeskCallBack::CallBackByTwoObj _reparireCallback;
    checklist_item_subcodesEx _data;
    // The entry as bound (the defect entry, or the repair entry of a repaired sub-code).
    SubcodeMM _dataObj;
    // The working copy.
    SubcodeMM _tempObj;
    bool _isRepaire = false;
    // The working copy is a repair now.
    bool _tempRepaire = false;

    static constexpr const char* kRepairedText = "Repaired";
    static constexpr const char* kNoIssueText = "No issue";
    static constexpr float kLockedStatusAlpha = 0.75f;

    void BindData(const checklist_item_subcodesEx& item, bool isFromCheckD, bool isRepaire, const SubcodeMM& dataObj,
                  VeskCallBack::CallBackByTwoObj selectCallback, VeskCallBack::CallBackByTwoObj reparireCallback);
    // The badge and the name's width from the working copy.
    void RefreshRepaireStatus();
    // Makes the working copy a repair of that status (true) or a plain defect again (false).
    void ChangeRepaire(bool Clickrepaire, int status);
    // "" for an open status, "No issue" for 4, "Repaired" for any other.
    std::string _getRepairestatus() const;
    bool selected() const { return SelToggle && SelToggle->isOn(); }
    void setSelected(bool on) {
        if (SelToggle) SelToggle->setIsOnWithoutNotify(on);
    }

    static void RegisterComponents();

protected:
    void awake() override;

private:
    void onSelectTap();
    void onBadgeTap();
};
