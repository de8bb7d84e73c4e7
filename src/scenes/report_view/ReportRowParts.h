#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

struct inspectionObjectItemData;

// What the report view's row widgets share: marks set without notifying and made
// non-interactive, texts and signature images, and the handlers bound once per row.
namespace ReportRowParts {

// The toggle set to `on` without notifying and made non-interactive; nothing for null.
void setMark(platform::ui::Toggle* toggle, bool on);
void setText(platform::ui::Text* text, const std::string& value);
// Hidden when the base64 text is empty; otherwise shown, loaded from it and kept in aspect.
void showSignature(platform::ui::Image* image, const std::string& base64);
void setActive(platform::Node* node, bool active);
void setActive(const std::vector<platform::Node*>& nodes, bool active);
// The toggle's tag text (on its node).
void setTag(platform::ui::Toggle* toggle, const std::string& tag);
// 1 when one of the item's three defect texts has a checked major entry, else 0.
int itemType(const inspectionObjectItemData& data);

// The toggle set off, then its value changes handed to whatever callback `callback` finds at
// that moment (none: nothing), with the toggle's state and the row's record. The lookups run
// only while `owner` lives.
void bindToggle(platform::ui::Toggle* toggle, platform::Weak<platform::Component> owner,
                std::function<VeskCallBack::CallBackByTwoObj()> callback, std::function<std::any()> record);
// A click on the notes button handed to the notes callback with the record.
void bindNotes(platform::Node* button, platform::Weak<platform::Component> owner,
               std::function<VeskCallBack::CallBackByOneObj()> callback, std::function<std::any()> record);

// The C, D and R toggles and the notes button of a one-unit row, each handed to the row's
// callback of the moment with the row's record.
template <class Row>
void bindOneUnitRow(Row& row) {
    const platform::Weak<platform::Component> self(&row);
    const auto record = [&row] { return std::any(row._data); };
    bindToggle(row.CToggleSelect, self, [&row] { return row.cToggleChangeCallback; }, record);
    bindToggle(row.DToggleSelect, self, [&row] { return row.dToggleChangeCallback; }, record);
    bindToggle(row.RToggleSelect, self, [&row] { return row.rToggleChangeCallback; }, record);
    bindNotes(row.BtnNotes, self, [&row] { return row.noteCallback; }, record);
}

}  // namespace ReportRowParts
