#pragma once
#include <memory>
#include <string>

#include "data/InspectionItemData.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// One checklist row of the report editor: the item's name, its C (checked, in order) and D
// (defective) toggles, the notes button and the status line, painted from the bound item
// state. On its own it changes only the state's C flag; a tap on D or the name, and the notes
// button, go to the editor through the callbacks. D never changes by a tap: it snaps back to
// the state's CheckD, which only the item panel and the restore of pending changes write.
// A row is reused for another item by the grid, so every repaint sets all it shows. The
// repaint reads the defect summary of the current scene, the report editor. Main thread only.
class InspectionItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Toggle* CToggleSelect = nullptr;
    platform::ui::Toggle* DToggleSelect = nullptr;
    // Registered by the grid; the row never sets it.
    platform::ui::Toggle* RToggleSelect = nullptr;
    platform::ui::Text* ItemText = nullptr;
    platform::ui::Image* ItemBackground = nullptr;
    platform::Node* NameMask = nullptr;
    platform::ui::Image* BtnNotes = nullptr;
    platform::ui::Text* ItemStatusText = nullptr;
    std::shared_ptr<platform::ui::Sprite> NoteSprite0, NoteSprite1;

    VeskCallBack::CallBackByTwoObj _cToggleChangeCallback;
    VeskCallBack::CallBackByTwoObj _dToggleChangeCallback;
    VeskCallBack::CallBackByOneObj _noteCallback;
    // Shared with the grid's lists and the item panel: they change the same state.
    std::shared_ptr<InspectionItemData> _data;
    // The row may stay without C and D on a completed report; set by every repaint.
    bool CanSaveWithoutChecked = false;

    static constexpr const char* kNotRequiredText = "Not required to check";
    static constexpr const char* kOptionalText = "Optional";
    static constexpr const char* kNotTodayText = "Not required to check today";
    static constexpr platform::ui::Color kNameColor{0.25f, 0.5f, 1, 1};
    static constexpr platform::ui::Color kMajorNameColor{1, 1, 1, 1};
    static constexpr platform::ui::Color kMajorBackground{1, 0, 0, 1};
    static constexpr platform::ui::Color kBackground{1, 1, 1, 1};

    // Callbacks are called as (boxed bool, std::shared_ptr<InspectionItemData>) and
    // (std::shared_ptr<InspectionItemData>); any may be none.
    void BindData(std::shared_ptr<InspectionItemData> data, VeskCallBack::CallBackByTwoObj ctoggleChangeCallback,
                  VeskCallBack::CallBackByTwoObj dtoggleChangeCallback, VeskCallBack::CallBackByOneObj noteCallback);
    // Repaints from the state and recomputes the editor's defect summary.
    void RefreshUI();

    // The status line of a state and whether the row may be left unchecked, first match wins.
    struct Status {
        std::string text;
        bool canSaveWithoutChecked = false;
    };
    static Status StatusOf(const InspectionItemData& data);
    // 1 when a checked entry of the state's defect text was MAJOR at the last repaint, else 0.
    // The defect summary reads this, so a repaint parses its own row's text only.
    int DefectType() const { return defectType_; }

    static void RegisterComponents();

protected:
    void awake() override;

private:
    void onCChanged(bool isOn);
    void onDChanged();
    void onNameTap();
    void onNotesTap();
    int defectType_ = 0;
};
