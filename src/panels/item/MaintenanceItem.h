#pragma once
#include <memory>
#include <vector>

#include "data/VeskCallBack.h"
#include "data/checklist_item.h"
#include "data/department.h"
#include "data/inspectionobjectEx2.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// One checklist item offered by the add-item dialog: a tick, the item's id, safety code, name,
// category and trailer flag, its type (shown, locked) and the department it is forwarded to.
// Each binding builds the new item row the dialog adds when the row is ticked; the two
// dropdowns write into that row. Main thread only.
class MaintenanceItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Toggle* SelToggle = nullptr;
    platform::ui::Text* IdText = nullptr;
    platform::ui::Text* NSCText = nullptr;
    platform::ui::Text* NameText = nullptr;
    platform::ui::Text* CategoryText = nullptr;
    platform::ui::Text* TrailerText = nullptr;
    platform::ui::Dropdown* TypeDrop = nullptr;
    platform::ui::Dropdown* FwordtoDrop = nullptr;
    platform::Node* TypeDropMask = nullptr;

    // Called as (boxed bool ticked, std::shared_ptr<inspectionobjectEx2> the row's item row).
    VeskCallBack::CallBackByTwoObj _selectCallback;
    checklist_item _item;
    std::shared_ptr<inspectionobjectEx2> _dataObj;

    // The department every item is forwarded to unless the driver picks another.
    static constexpr const char* kDefaultDepartment = "Maintenance";
    // A new item row's id: the item id plus this, so it cannot meet a stored row's id.
    static constexpr int kNewRowIdOffset = 9999;

    void BindData(checklist_item item, const std::vector<department>& departments,
                  VeskCallBack::CallBackByTwoObj selectCallback);

    static void RegisterComponents();

protected:
    void awake() override;
};
