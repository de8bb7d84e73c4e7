/*
 * Declares a row for one unit that keeps its own copy of the record along with four callbacks. It
 * derives straight from Component, and its field names are those that bindOneUnitRow expects.
 */
#pragma once
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_view/ReportViewMarks.h"

// A one-unit row bound like EditTractorItem; nothing creates it.
class NewTractorItem : public platform::Component {
public:
    platform::ui::Text* NCText = nullptr;
    platform::ui::Toggle* CToggleSelect = nullptr;
    platform::ui::Toggle* DToggleSelect = nullptr;
    platform::ui::Toggle* RToggleSelect = nullptr;
    platform::ui::Text* ItemText = nullptr;
    platform::Node* BtnNotes = nullptr;

    // A copy, so the caller's record may go away after BindData; the handlers pass on a copy of
    // this one.
    inspectionObjectItemData _data;
    // May be empty: a change or click with no callback set does nothing.
    VeskCallBack::CallBackByTwoObj cToggleChangeCallback, dToggleChangeCallback, rToggleChangeCallback;
    VeskCallBack::CallBackByOneObj noteCallback;

    void BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback = nullptr,
                  VeskCallBack::CallBackByTwoObj dCallback = nullptr, VeskCallBack::CallBackByTwoObj rCallback = nullptr,
                  VeskCallBack::CallBackByOneObj notesCallback = nullptr);

    static void RegisterComponents();

protected:
    void awake() override;
};
