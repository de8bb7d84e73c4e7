#pragma once
#include <any>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_view/ReportViewMarks.h"

// A three-unit checklist row kept beside the report view's live rows (no screen of the app
// shows it): it binds a row record as TrailerItem does, except that each bound unit's R mark is
// on when its D mark is on and its repair flag is not 0, there are no repair pictures, and the
// trailer columns are never shown or hidden.
class EditItemBase : public platform::Component {
public:
    using Change = VeskCallBack::CallBackByTwoObj;
    using Notes = VeskCallBack::CallBackByOneObj;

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

    inspectionObjectItemData _data;
    Change cToggleChangeCallback, dToggleChangeCallback, rToggleChangeCallback;
    Change cToggleChangeCallback1, dToggleChangeCallback1, rToggleChangeCallback1;
    Change cToggleChangeCallback2, dToggleChangeCallback2, rToggleChangeCallback2;
    Notes noteCallback;

    virtual void BindData(const inspectionObjectItemData& data, Change cCallback = nullptr, Change dCallback = nullptr,
                          Change rCallback = nullptr, Notes notesCallback = nullptr, Change cCallback1 = nullptr,
                          Change dCallback1 = nullptr, Change rCallback1 = nullptr, Change cCallback2 = nullptr,
                          Change dCallback2 = nullptr, Change rCallback2 = nullptr);
    // How many of the record's trailer plates are not empty.
    virtual int getLicCount() const;

    static void RegisterComponents();

protected:
    void awake() override;
    // The callback a toggle's change goes to: unit 0-2, mark 0 C, 1 D, 2 R.
    virtual Change changeCallback(int unit, int mark) const;
    virtual Notes notesCallback() const { return noteCallback; }
    // Item type, the unit-0 marks and texts; then the trailer columns the plate count reaches.
    void bindMarks(const inspectionObjectItemData& data, bool trailerColumns);
    void bindUnit(int unit);

    // Registers the template fields for the type (this one or a derived one).
    template <class T>
    static void registerType(const char* name);
};
