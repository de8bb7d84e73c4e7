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

// A power-unit row of the completed-report view's check-item tables: the C, D and R marks,
// the NSC text and the item's name. Everything is shown read-only; the callbacks are kept for
// callers that want the marks' changes (the report view passes none).
class TractorItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Text* NCText = nullptr;
    platform::ui::Text* ItemText = nullptr;
    platform::ui::Toggle* CToggleSelect = nullptr;
    platform::ui::Toggle* DToggleSelect = nullptr;
    platform::ui::Toggle* RToggleSelect = nullptr;
    platform::Node* BtnNotes = nullptr;
    // The R mark's pictures: [0] noted, [1] no issue.
    std::vector<std::shared_ptr<platform::ui::Sprite>> ToggleImages;

    inspectionObjectItemData _data;
    VeskCallBack::CallBackByTwoObj cToggleChangeCallback;
    VeskCallBack::CallBackByTwoObj dToggleChangeCallback;
    VeskCallBack::CallBackByTwoObj rToggleChangeCallback;
    VeskCallBack::CallBackByOneObj noteCallback;

    void BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj dCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj rCallback = nullptr,
                  VeskCallBack::CallBackByOneObj notesCallback = nullptr);
    // The R mark for a row repair state: on for 1 and 2; on with the noted picture for 3 and
    // the no-issue picture for 4 (as the graphic's override picture); off otherwise.
    void setToggleImage(platform::ui::Toggle* toggle, int status);

    static void RegisterComponents();

protected:
    void awake() override;
};
