// The dropdown: its options and caption, the list it builds from its template when opened, and
// the blocker behind the list that closes it.
#include "platform/ui/Dropdown.h"

#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform::ui {

void Dropdown::setOptions(std::vector<OptionPtr> options) {
    VI_ASSERT_MAIN_THREAD();
    options_ = std::move(options);
    // Clamped against the new options, so a value of 5 becomes 2 when three remain. Listeners are
    // not told.
    value_ = clampIndex(value_);
    refreshShownValue();
}

void Dropdown::addOption(OptionPtr option) {
    VI_ASSERT_MAIN_THREAD();
    // A null pointer becomes an empty option, shown as a blank row.
    options_.push_back(option ? std::move(option) : std::make_shared<DropdownOption>());
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    VI_ASSERT_MAIN_THREAD();
    for (const auto& t : texts) options_.push_back(std::make_shared<DropdownOption>(t));
    refreshShownValue();
}

void Dropdown::clearOptions() {
    VI_ASSERT_MAIN_THREAD();
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

DropdownOption* Dropdown::option(int index) const {
    if (index < 0 || index >= static_cast<int>(options_.size())) return nullptr;
    return options_[index].get();
}

int Dropdown::clampIndex(int index) const {
    // Without this the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

// All three public setters end here. `always` lets an unchanged index through, and `notify`
// decides whether listeners hear of it. The comparison uses the clamped index: with three options
// and value 2, asking for 7 changes nothing.
void Dropdown::set(int index, bool always, bool notify) {
    VI_ASSERT_MAIN_THREAD();
    const int v = clampIndex(index);
    if (v == value_ && !always) return;
    value_ = v;
    refreshShownValue();
    // Emitted last, so listeners find the new value and caption in place.
    if (notify) onValueChanged_.emit(value_);
}

void Dropdown::setCaptionText(Text* t) {
    captionText_ = Weak<Text>(t);
    refreshShownValue();
}

void Dropdown::setCaptionImage(Image* i) {
    captionImage_ = Weak<Image>(i);
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    // Null when there are no options; the caption is then blanked and its image disabled.
    const DropdownOption* o = option(value_);
    if (Text* t = captionText_.get()) t->setText(o ? o->text : std::string());
    if (Image* i = captionImage_.get()) {
        i->setSprite(o ? o->image : nullptr);
        i->setEnabled(o && o->image);
    }
}

std::vector<Toggle*> Dropdown::items() const {
    std::vector<Toggle*> out;
    for (const auto& w : items_)
        if (Toggle* t = w.get()) out.push_back(t);
    return out;
}

// Builds the list in steps: copy the template, copy its item once per option, size the content and
// the list, flip the list if it hangs too low, then put the blocker behind it. Does nothing when
// the list is already open.
void Dropdown::show() {
    VI_ASSERT_MAIN_THREAD();
    if (!isInteractable() || list_.get()) return;
    Node* tmpl = template_.get();
    Canvas* canvas = node().getComponentInParent<Canvas>();
    if (!tmpl || !canvas) {
        engineLog(LogType::Error, "The dropdown '" + node().path() + "' cannot open: it needs a template and a canvas above it");
        return;
    }
    Canvas* root = canvas->rootCanvas();
    Toggle* itemToggle = nullptr;
    for (Toggle* t : tmpl->getComponentsInChildren<Toggle>(true))
        if (&t->node() != tmpl) {
            // A toggle on the template's own node is passed over, as the item must be a node below
            // it that can be repeated within its parent.
            itemToggle = t;
            break;
        }
    if (!itemToggle || !itemToggle->node().parent()) {
        engineLog(LogType::Error, "The template of the dropdown '" + node().path() + "' has no item with a toggle");
        return;
    }

    CloneMap map;
    Node& list = cloneSubtree(*tmpl, &node(), &map);
    list.setName("Dropdown List");
    Canvas* listCanvas = list.getComponent<Canvas>();
    if (!listCanvas) listCanvas = &list.addComponent<Canvas>();
    listCanvas->setOverrideSorting(true);
    listCanvas->setSortingOrder(listOrder_);

    // From here on the work is on the copy; the map leads from the template's item, label and
    // image to their counterparts in the list, and the template stays unchanged.
    Node* item = map.map(&itemToggle->node());
    Toggle* itemToggleCopy = map.map(itemToggle);
    Text* labelCopy = map.map(itemText_.get());
    Image* imageCopy = map.map(itemImage_.get());
    Node* content = item->parent();
    const float itemHeight = item->rectTransform().height();
    const Vec2 first = item->anchoredPosition();
    // Height of the content beyond one item, such as padding, measured before any resizing so that
    // it can be added back below.
    const float spare = content->rectTransform().height() - itemHeight;
    // cloneSubtree() copies activity, so the pattern item must be active while the rows are made
    // from it. It is hidden again after the loop.
    item->setActive(true);
    items_.clear();
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        CloneMap im;
        Node& copy = cloneSubtree(*item, content, &im);
        copy.setName("Item " + std::to_string(i) + ": " + options_[i]->text);
        // Rows go downwards: with a first row at y -8 and a height of 40, the next ones sit at -48
        // and -88.
        copy.setAnchoredPosition({first.x, first.y - itemHeight * i});
        Toggle* t = im.map(itemToggleCopy);
        t->setIsOnWithoutNotify(i == value_);
        // map() returns its argument when the label lies outside the item. The comparison then
        // skips it, so that rows do not all write to one shared label; the image below is treated
        // alike.
        if (Text* label = im.map(labelCopy); label && label != labelCopy) label->setText(options_[i]->text);
        if (Image* img = im.map(imageCopy); img && img != imageCopy) {
            img->setSprite(options_[i]->image);
            img->setEnabled(options_[i]->image != nullptr);
        }
        // Weak handles, since the row or the dropdown may be gone by the time the signal fires.
        Weak<Toggle> weak(t);
        Weak<Dropdown> owner(this);
        t->onValueChanged().connect([owner, weak](bool) {
            Dropdown* d = owner.get();
            Toggle* tt = weak.get();
            if (d && tt) d->itemChanged(*tt);
        });
        items_.push_back(weak);
    }
    item->setActive(false);

    RectTransform& contentRect = content->rectTransform();
    // With items of 40 in a content of 56, spare is 16, so five options make it 216 high.
    contentRect.setSizeWithCurrentAnchors(1, itemHeight * static_cast<float>(options_.size()) + spare);
    RectTransform& listRect = list.rectTransform();
    const float extra = listRect.height() - contentRect.height();
    // A list taller than its rows shrinks to fit them: 300 over a content of 216 loses 84. A
    // shorter one keeps its height, leaving the rest of the rows beyond its edge.
    if (extra > 0) listRect.setSizeDelta({listRect.sizeDelta().x, listRect.sizeDelta().y - extra});
    list.setActive(true);

    // A list that would hang below the screen opens upwards instead.
    if (listRect.screenRect().y < root->node().rectTransform().screenRect().y) {
        // Mirrors the placement vertically about the dropdown: anchors at y 0 with pivot 1 and
        // offset -2 become anchors at 1 with pivot 0 and offset 2. The horizontal values stay.
        const Vec2 lo = listRect.anchorMin(), hi = listRect.anchorMax(), p = listRect.pivot(), a = listRect.anchoredPosition();
        listRect.setAnchors({lo.x, 1 - hi.y}, {hi.x, 1 - lo.y});
        listRect.setPivot({p.x, 1 - p.y});
        listRect.setAnchoredPosition({a.x, -a.y});
    }
    list_ = Weak<Node>(&list);

    Node& blocker = createNode("Blocker", &root->node());
    blocker.setActive(false);
    RectTransform& br = blocker.rectTransform();
    br.setAnchors({0, 0}, {1, 1});
    br.setSizeDelta({0, 0});
    br.setAnchoredPosition({0, 0});
    auto& bc = blocker.addComponent<Canvas>();
    bc.setOverrideSorting(true);
    // One below the list, so rows are hit first while everything of lower order is covered.
    bc.setSortingOrder(listOrder_ - 1);
    // Invisible, but it gives the blocker a graphic over its whole rectangle for taps to land on.
    blocker.addComponent<Image>().setColor(Color::clear());
    auto& button = blocker.addComponent<Button>();
    Weak<Dropdown> self(this);
    button.onClick().connect([self] {
        if (Dropdown* d = self.get()) d->blockerTapped();
    });
    blocker.setActive(true);
    blocker_ = Weak<Node>(&blocker);
}

void Dropdown::blockerTapped() {
    if (blockerTap_) {
        // Called through a copy, because the handler may itself replace or clear blockerTap_ while
        // it runs.
        auto handler = blockerTap_;
        handler();
        return;
    }
    hide();
}

// Also copes with a list or blocker that is already gone, and leaves the dropdown in its closed
// state.
void Dropdown::destroyList() {
    if (Node* l = list_.get()) l->destroyNow();
    if (Node* b = blocker_.get()) b->destroyNow();
    list_ = {};
    blocker_ = {};
    items_.clear();
}

void Dropdown::hide() {
    VI_ASSERT_MAIN_THREAD();
    // Keeps a call on a closed dropdown from moving the selection to it.
    if (!list_.get() && !blocker_.get()) return;
    destroyList();
    select();
}

void Dropdown::itemChanged(Toggle& item) {
    // Tapping the current entry switches its toggle off. It is put back on silently, so this
    // handler is not entered again, and the tap still counts as a pick.
    if (!item.isOn()) item.setIsOnWithoutNotify(true);
    int index = -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item) index = static_cast<int>(i);
    if (index < 0) return;
    // Listeners run while the list is still open. Picking the current entry notifies nobody but
    // closes the list all the same.
    setValue(index);
    hide();
}

void Dropdown::onDisable() {
    // Not hide(), which would select the dropdown while it is being disabled.
    destroyList();
    Selectable::onDisable();
}

bool Dropdown::handlesEvent(EventKind kind) const {
    return kind == EventKind::Click || kind == EventKind::Submit || kind == EventKind::Cancel ||
           Selectable::handlesEvent(kind);
}

void Dropdown::handleEvent(EventKind kind, EventData& data) {
    switch (kind) {
        case EventKind::Click:
        // A click while the list is open does not close it, since show() returns early.
        case EventKind::Submit: show(); return;
        case EventKind::Cancel: hide(); return;
        default: Selectable::handleEvent(kind, data);
    }
}

Component& Dropdown::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Dropdown>();
    c.copySelectable(*this);
    // The option objects themselves are shared by both dropdowns; only the vector is copied. The
    // open list, the blocker and its tap handler are left out, so the copy starts closed.
    c.options_ = options_;
    c.value_ = value_;
    c.template_ = template_;
    c.captionText_ = captionText_;
    c.captionImage_ = captionImage_;
    c.itemText_ = itemText_;
    c.itemImage_ = itemImage_;
    c.listOrder_ = listOrder_;
    return c;
}

void Dropdown::remapClone(const CloneMap& map) {
    Selectable::remapClone(map);
    // A template, caption or label inside the copied subtree is swapped for its copy; one outside
    // it stays shared with the source.
    template_ = Weak<Node>(map.map(template_.get()));
    captionText_ = Weak<Text>(map.map(captionText_.get()));
    captionImage_ = Weak<Image>(map.map(captionImage_.get()));
    itemText_ = Weak<Text>(map.map(itemText_.get()));
    itemImage_ = Weak<Image>(map.map(itemImage_.get()));
}

}  // namespace platform::ui
