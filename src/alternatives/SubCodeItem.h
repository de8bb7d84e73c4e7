#pragma once
#include <memory>
#include <string>

#include "data/SubcodeMMEx.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include "data/inspectionobjectEx2.h"

// One row of the sub-code picker: a tick, the entry's item id, its name and its type. The tick
// writes the entry's isChk at once (the entry is the caller's own) and then tells the picker.
class SubCodeItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Toggle* SelToggle = nullptr;
    platform::ui::Text* IdText = nullptr;
    platform::ui::Text* NameText = nullptr;
    platform::ui::Text* TypeText = nullptr;

    // Called with the new state (bool) and the entry (std::shared_ptr<SubcodeMMEx>).
    VeskCallBack::CallBackByTwoObj _selectCallback;
    std::shared_ptr<SubcodeMMEx> _item;
    // Kept for the row's callers; nothing sets or reads it.
    std::shared_ptr<inspectionobjectEx2> _dataObj;

    void BindData(std::shared_ptr<SubcodeMMEx> item, VeskCallBack::CallBackByTwoObj selectCallback);

    // "Minor", "Major" or "Maintenance" for the types 0, 1 and 2; "" for any other.
    static std::string TypeName(int mmType);

    static void RegisterComponents();

protected:
    void awake() override;
};
