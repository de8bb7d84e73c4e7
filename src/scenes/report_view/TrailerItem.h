#pragma once
#include <memory>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_view/ReportViewMarks.h"

// A trailer row of the completed-report view's check-item tables: the power unit's C, D and R
// marks and NSC text, the item's name, and the same marks for trailer 1 and trailer 2 in
// columns shown only as far as the report names trailer plates. Read-only; the callbacks are
// kept for callers that want the marks' changes (the report view passes none).
class TrailerItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Text* NCText = nullptr;
    platform::ui::Text* NCText1 = nullptr;
    platform::ui::Text* NCText2 = nullptr;
    platform::ui::Text* ItemText = nullptr;
    platform::ui::Toggle* CToggleSelect = nullptr;
    platform::ui::Toggle* DToggleSelect = nullptr;
    platform::ui::Toggle* RToggleSelect = nullptr;
    platform::ui::Toggle* CToggleSelect1 = nullptr;
    platform::ui::Toggle* DToggleSelect1 = nullptr;
    platform::ui::Toggle* RToggleSelect1 = nullptr;
    platform::ui::Toggle* CToggleSelect2 = nullptr;
    platform::ui::Toggle* DToggleSelect2 = nullptr;
    platform::ui::Toggle* RToggleSelect2 = nullptr;
    platform::Node* BtnNotes = nullptr;
    // The R marks' pictures: [0] noted, [1] no issue.
    std::vector<std::shared_ptr<platform::ui::Sprite>> ToggleImages;
    // The elements of the trailer-1 and trailer-2 columns, shown while the report names that
    // trailer; a column not shown keeps what it showed before.
    std::vector<platform::Node*> _trailer1objs;
    std::vector<platform::Node*> _trailer2objs;

    inspectionObjectItemData _data;
    VeskCallBack::CallBackByTwoObj cToggleChangeCallback;
    VeskCallBack::CallBackByTwoObj dToggleChangeCallback;
    VeskCallBack::CallBackByTwoObj rToggleChangeCallback;
    VeskCallBack::CallBackByOneObj noteCallback;
    VeskCallBack::CallBackByTwoObj cToggleChangeCallback1;
    VeskCallBack::CallBackByTwoObj dToggleChangeCallback1;
    VeskCallBack::CallBackByTwoObj rToggleChangeCallback1;
    VeskCallBack::CallBackByTwoObj cToggleChangeCallback2;
    VeskCallBack::CallBackByTwoObj dToggleChangeCallback2;
    VeskCallBack::CallBackByTwoObj rToggleChangeCallback2;

    void BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj dCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj rCallback = nullptr,
                  VeskCallBack::CallBackByOneObj notesCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj cCallback1 = nullptr,
                  VeskCallBack::CallBackByTwoObj dCallback1 = nullptr,
                  VeskCallBack::CallBackByTwoObj rCallback1 = nullptr,
                  VeskCallBack::CallBackByTwoObj cCallback2 = nullptr,
                  VeskCallBack::CallBackByTwoObj dCallback2 = nullptr,
                  VeskCallBack::CallBackByTwoObj rCallback2 = nullptr);
    // As TractorItem's, with the picture set as the graphic's own picture.
    void setToggleImage(platform::ui::Toggle* toggle, int status);
    // How many of the record's trailer plates are not empty.
    int getLicCount() const;

    static void RegisterComponents();

protected:
    void awake() override;
};
