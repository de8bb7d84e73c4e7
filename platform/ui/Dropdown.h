#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/Texture.h"

namespace platform::ui {

class Image;
class Text;
class Toggle;

// One entry of a dropdown. Screens derive their own option types (with a key and the row the
// option stands for), or put what they need in `payload`.
struct DropdownOption {
    DropdownOption() = default;
    explicit DropdownOption(std::string t, std::shared_ptr<Sprite> i = {}) : text(std::move(t)), image(std::move(i)) {}
    virtual ~DropdownOption() = default;
    std::string text;
    std::shared_ptr<Sprite> image;
    std::any payload;
};

// A choice among options, shown in a caption; a click opens the list.
//
// The list is a copy of the template element (normally an inactive child of the dropdown,
// holding "Viewport/Content/Item" with a toggle on the item and an item label), made a child of
// the dropdown named "Dropdown List", with one copy of the item per option ("Item 0: text" ...)
// and a canvas of its own in front of everything. Behind it, a full-screen "Blocker" under the
// root canvas takes every tap outside the list; by default such a tap closes the list, and
// setBlockerTapHandler() replaces that. Picking an item sets the value (with notification) and
// closes the list.
//
// Value: setValue() notifies onValueChanged only when the index changes; setValueWithoutNotify()
// never does; setValueAndNotify() always does, as a user's choice of the current entry would.
// Indices are clamped to the options; when the options change the value is kept within them
// without notification.
class Dropdown : public Selectable {
public:
    using OptionPtr = std::shared_ptr<DropdownOption>;

    const std::vector<OptionPtr>& options() const { return options_; }
    void setOptions(std::vector<OptionPtr> options);
    void addOption(OptionPtr option);
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();
    // Null when the index is outside the options.
    DropdownOption* option(int index) const;
    DropdownOption* selectedOption() const { return option(value_); }

    int value() const { return value_; }
    void setValue(int index) { set(index, false, true); }
    void setValueWithoutNotify(int index) { set(index, false, false); }
    void setValueAndNotify(int index) { set(index, true, true); }
    Signal<int>& onValueChanged() { return onValueChanged_; }

    Node* templateNode() const { return template_.get(); }
    void setTemplate(Node* n) { template_ = Weak<Node>(n); }
    Text* captionText() const { return captionText_.get(); }
    void setCaptionText(Text* t);
    Image* captionImage() const { return captionImage_.get(); }
    void setCaptionImage(Image* i);
    // The label and the image of the template's item that each copy fills in.
    Text* itemText() const { return itemText_.get(); }
    void setItemText(Text* t) { itemText_ = Weak<Text>(t); }
    Image* itemImage() const { return itemImage_.get(); }
    void setItemImage(Image* i) { itemImage_ = Weak<Image>(i); }
    int listSortingOrder() const { return listOrder_; }
    void setListSortingOrder(int order) { listOrder_ = order; }

    void refreshShownValue();
    void show();
    void hide();
    bool isExpanded() const { return list_.get() != nullptr; }
    Node* list() const { return list_.get(); }
    Node* blocker() const { return blocker_.get(); }
    // The items of the open list, in option order.
    std::vector<Toggle*> items() const;
    // What a tap on the blocker does instead of closing the list; an empty function restores
    // the closing.
    void setBlockerTapHandler(std::function<void()> handler) { blockerTap_ = std::move(handler); }

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;
    void remapClone(const CloneMap& map) override;

protected:
    void awake() override { refreshShownValue(); }
    void onDisable() override;

private:
    void set(int index, bool always, bool notify);
    int clampIndex(int index) const;
    void itemChanged(Toggle& item);
    void blockerTapped();
    void destroyList();

    std::vector<OptionPtr> options_;
    int value_ = 0;
    Signal<int> onValueChanged_;
    Weak<Node> template_;
    Weak<Text> captionText_;
    Weak<Image> captionImage_;
    Weak<Text> itemText_;
    Weak<Image> itemImage_;
    int listOrder_ = 30000;
    Weak<Node> list_;
    Weak<Node> blocker_;
    std::vector<Weak<Toggle>> items_;
    std::function<void()> blockerTap_;
};

}  // namespace platform::ui
