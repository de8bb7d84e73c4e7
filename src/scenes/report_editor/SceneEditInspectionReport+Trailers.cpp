// The trailer choice: the two trailer slots, their filter lists and the rules of a choice.
// A slot is empty (m_vehicleidN -1, no template) or holds one trailer; an accepted choice
// rebuilds the checklist grid and puts the pending changes back, a refused one puts the slot
// back as it was.
#include <algorithm>
#include <memory>

#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

namespace {

using OptionPtr = platform::ui::Dropdown::OptionPtr;

// Key -1 marks "no trailer". initLic and showTempLic put this entry first in their lists, and
// getLicCount relies on that by reading index 0 as empty.
OptionPtr emptyEntry() { return std::make_shared<MyOptionDataInt>("", -1); }

// The entry carries the whole trailer as its data, which lets rowOf recover it without a search in
// licdata.
OptionPtr trailerEntry(const trailerEx& trailer) {
    return std::make_shared<MyOptionDataInt>(trailer.name.value_or(""), trailer.id, trailer);
}

// Gives null for no option, for an option of another type and for the empty entry, which holds no
// trailer. The pointer leads into the option, so it must not be used after that option is
// released.
const trailerEx* rowOf(const platform::ui::DropdownOption* option) {
    const auto* keyed = dynamic_cast<const MyOptionDataBase*>(option);
    return keyed ? std::any_cast<trailerEx>(&keyed->tempData) : nullptr;
}

std::string sizeText(const std::optional<float>& value) { return value ? ValueText::formatFloat(*value) : ""; }

void setInput(platform::ui::InputField* input, const std::string& text) {
    if (input) input->setTextWithoutNotify(text);
}

// The index of the entry whose key is key; the first entry when none has it.
int indexOfKey(const platform::ui::Dropdown& drop, const std::optional<int>& key) {
    // Falling back to 0 selects the empty entry in the trailer lists, so a key that is no longer
    // offered reads as no trailer.
    const auto& options = drop.options();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(options[i].get()))
            if (keyed->Key == key) return static_cast<int>(i);
    return 0;
}

// Replaces the first occurrence only and returns the text unchanged when there is none.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// An absent id and the -1 of an emptied slot both mean unset; 0 counts as a real id.
bool isSet(const std::optional<int>& id) { return id && *id >= 0; }

}  // namespace

// ---- Slot fill at form load

void SceneEditInspectionReport::InitLic1(std::optional<int> selid, const std::string&) { initLic(1, selid); }
void SceneEditInspectionReport::InitLic2(std::optional<int> selid, const std::string&) { initLic(2, selid); }

// Fills both dropdowns of the slot and brings the slot's id, template and header fields in line
// with selid. It bypasses the rules of onSelectLic1 and onSelectLic2, since the values are set
// silently and the listener is attached last.
void SceneEditInspectionReport::initLic(int slot, std::optional<int> selid) {
    VeskDropDown* drop = trailerDrop(slot);
    VeskDropDown* dropTemp = trailerDropTemp(slot);
    std::vector<trailerEx>& licdata = slot == 1 ? licdata1 : licdata2;
    std::optional<int>& slotId = slot == 1 ? m_vehicleid1 : m_vehicleid2;
    if (drop) drop->onValueChanged().clear();

    // A stored report finds its trailer even when it went out of service since, a draft too.
    const bool isall = !isNewInspection() && isSet(selid);
    QorApi* callApi = api();
    std::vector<trailerEx> offered = callApi ? callApi->initLicEx(isall) : std::vector<trailerEx>();
    const auto recent = [this](const trailerEx& t) {
        return std::find(trailerids.begin(), trailerids.end(), t.id) != trailerids.end();
    };
    // Trailers listed in trailerids move to the front and keep their offered order; only the rest
    // is sorted. With D, B, C, A offered and A and C recent, the list becomes C, A, D, B, and then
    // just D and B are sorted by _nameAsc.
    const auto firstOther = std::stable_partition(offered.begin(), offered.end(), recent);
    std::stable_sort(firstOther, offered.end(), _nameAsc);
    licdata = std::move(offered);

    std::vector<OptionPtr> entries{emptyEntry()};
    int selected = -1;
    for (std::size_t i = 0; i < licdata.size(); ++i) {
        entries.push_back(trailerEntry(licdata[i]));
        // The empty entry takes index 0, so trailer i sits at i + 1. The first match wins, and -1
        // remains when selid is not offered.
        if (selid && licdata[i].id == selid && selected < 0) selected = static_cast<int>(i) + 1;
    }
    for (VeskDropDown* d : {drop, dropTemp}) {
        if (!d) continue;
        d->setOptions(entries);
        d->setValueWithoutNotify(std::max(selected, 0));
        d->refreshShownValue();
    }
    if (selected > 0) {
        slotId = selid;
        showTrailer(slot, &licdata[static_cast<std::size_t>(selected) - 1]);
    } else {
        setInput(trailerInput(slot), "");
        (slot == 1 ? _trailer1Template : _trailer2Template).reset();
        // Reached without a selid and also when selid is not among the offered trailers; the slot
        // then holds -1 rather than an id the list cannot show.
        slotId = -1;
        setInput(slot == 1 ? Jur1Text : Jur2Text, "");
        setInput(slot == 1 ? H1Text : H2Text, "");
        setInput(slot == 1 ? W1Text : W2Text, "");
        if (slot == 1 && Tralier1Name) Tralier1Name->setText(kNoTrailer1Label);
    }
    if (!drop) return;
    const platform::Weak<SceneEditInspectionReport> self(this);
    drop->onValueChanged().connect([self, slot](int value) {
        if (SceneEditInspectionReport* scene = self.get()) slot == 1 ? scene->onSelectLic1(value) : scene->onSelectLic2(value);
    });
}

// The header fields of a trailer in force; nothing but the fields (the slot's id and the
// dropdown are the caller's).
void SceneEditInspectionReport::showTrailer(int slot, const trailerEx* trailer) {
    // A null trailer leaves the fields as they are; it does not clear them. Emptying a slot is
    // done by initLic and applyLic themselves.
    if (!trailer) return;
    setInput(trailerInput(slot), trailer->name.value_or(""));
    (slot == 1 ? _trailer1Template : _trailer2Template) = trailer->defaulttemplateEx;
    if (platform::ui::Text* label = slot == 1 ? Tralier1Name : Tralier2Name)
        label->setText(kTrailerLabelPrefix + trailer->trailerlic.value_or(""));
    setInput(slot == 1 ? Jur1Text : Jur2Text, trailer->jurisdiction.value_or(""));
    setInput(slot == 1 ? H1Text : H2Text, sizeText(trailer->hight));
    setInput(slot == 1 ? W1Text : W2Text, sizeText(trailer->width));
}

// ---- The filter list

void SceneEditInspectionReport::ShowTempLic1(VeskCallBack::CallBackByOneObj callback) { showTempLic(1, std::move(callback)); }
void SceneEditInspectionReport::ShowTempLic2(VeskCallBack::CallBackByOneObj callback) { showTempLic(2, std::move(callback)); }

// Rebuilds the pop-up list from the text typed into the input and opens it a little later. The
// slot itself does not change here; that starts with onTempLicChosen.
void SceneEditInspectionReport::showTempLic(int slot, VeskCallBack::CallBackByOneObj callback) {
    VeskDropDown* drop = trailerDrop(slot);
    VeskDropDown* dropTemp = trailerDropTemp(slot);
    VeskInputField* input = trailerInput(slot);
    const std::vector<trailerEx>& licdata = slot == 1 ? licdata1 : licdata2;
    // Without a pop-up list there is nothing to open, but the callback still runs, at once, so its
    // caller is not left waiting.
    if (!dropTemp) {
        if (callback) callback(std::any(0));
        return;
    }
    // Both sides are lowercased and the text may occur anywhere in the name. It has to be read
    // here, because the input is overwritten with the current trailer's name further down.
    const std::string filter = StringUtil::ToLower(input ? input->text() : std::string());
    const trailerEx* current = drop ? rowOf(getCurrentDropOption(drop)) : nullptr;

    std::vector<OptionPtr> entries{emptyEntry()};
    int selected = 0;
    bool currentMatches = false;
    std::vector<const trailerEx*> matches;
    for (const trailerEx& trailer : licdata)
        if (filter.empty() || StringUtil::ToLower(trailer.name.value_or("")).find(filter) != std::string::npos) {
            matches.push_back(&trailer);
            if (current && trailer.id == current->id) currentMatches = true;
        }
    // The trailer in force stays selectable even when the filter excludes it: it goes in at index
    // 1, right after the empty entry.
    if (current && !currentMatches) {
        entries.push_back(trailerEntry(*current));
        selected = 1;
    }
    for (const trailerEx* trailer : matches) {
        // Taken before the push, so it is the entry's own index. If the current trailer is the
        // second match, the list holds the empty entry and one match, and selected becomes 2.
        if (current && currentMatches && trailer->id == current->id) selected = static_cast<int>(entries.size());
        entries.push_back(trailerEntry(*trailer));
    }

    dropTemp->onValueChanged().clear();
    dropTemp->setOptions(std::move(entries));
    setInput(input, current ? current->name.value_or("") : "");
    dropTemp->setValueWithoutNotify(selected);
    dropTemp->refreshShownValue();
    const platform::Weak<SceneEditInspectionReport> self(this);
    dropTemp->onValueChanged().connect([self, slot](int) {
        if (SceneEditInspectionReport* scene = self.get()) scene->onTempLicChosen(slot);
    });
    // A list that is already open is closed first, so the delayed show opens it with the new
    // entries.
    if (dropTemp->isExpanded()) dropTemp->hide();
    UiTool::RunMethodDelay(this, [self, slot, callback] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        if (VeskDropDown* list = scene->trailerDropTemp(slot)) list->show();
        if (callback) callback(std::any(0));
    }, 0.25);
}

// Hands the choice over to the slot's main dropdown, whose listener runs the rules. A refusal here
// returns before the main dropdown or the input is touched, so the slot needs no restoring.
void SceneEditInspectionReport::onTempLicChosen(int slot) {
    VeskDropDown* drop = trailerDrop(slot);
    VeskDropDown* dropTemp = trailerDropTemp(slot);
    if (!drop || !dropTemp) return;
    const trailerEx* chosen = rowOf(getCurrentDropOption(dropTemp));
    if (!chosen) {
        // Through the value event even when the empty entry is in force already.
        drop->setValueAndNotify(0);
        return;
    }
    if (chosen->id == m_vehicleid) {
        alert(kTrailerUsedAsTruckText);
        return;
    }
    if (chosen->id == (slot == 1 ? m_vehicleid2 : m_vehicleid1)) {
        alert(slot == 1 ? kTrailerUsedAsTrailer2Text : kTrailerUsedAsTrailer1Text);
        return;
    }
    setInput(trailerInput(slot), chosen->name.value_or(""));
    // Finds the trailer by id, since its position in the filtered list differs from that in the
    // full one.
    drop->setValue(indexOfKey(*drop, chosen->id));
}

// ---- The rules of a choice

void SceneEditInspectionReport::onSelectLic1(int) {
    const int key = getCurrentDropIntKey(Tralier1Drop).value_or(-1);
    // With both slots filled, the first cannot be emptied, as the second trailer would then stand
    // without a first one.
    if (key < 0 && isSet(m_vehicleid2) && isSet(m_vehicleid1)) {
        alert(kTrailer1NotEmptyText);
        restoreLic(1);
        return;
    }
    // The empty entry is no unit, so it is neither the power unit nor the other trailer.
    if (key >= 0 && key == m_vehicleid) {
        alert(kTrailerUsedAsTruckText);
        restoreLic(1);
        return;
    }
    if (key >= 0 && isSet(m_vehicleid2) && key == m_vehicleid2) {
        alert(kTrailerUsedAsTrailer2Text);
        restoreLic(1);
        return;
    }
    // The checks above compare ids only. Whether another driver has the trailer is asked in the
    // next step, and the slot's id changes no earlier than applyLic.
    askOrApplyLic(1, key);
}

void SceneEditInspectionReport::onSelectLic2(int) {
    const std::optional<int> key = getCurrentDropIntKey(Tralier2Drop);
    const std::optional<int> key1 = getCurrentDropIntKey(Tralier1Drop);
    // With no key there is no trailer to compare, so the checks are skipped and the choice goes on
    // as an emptying of the slot.
    if (!key) {
        askOrApplyLic(2, key);
        return;
    }
    // Catches only a missing key of slot 1. A negative key passes and is refused later, in
    // applyLic.
    if (!key1) {
        alert(kSetTrailer1FirstText);
        restoreLic(2);
        return;
    }
    if (*key >= 0 && key == m_vehicleid) {
        alert(kTrailerUsedAsTruckText);
        restoreLic(2);
        return;
    }
    if (*key >= 0 && key == key1) {
        alert(kTrailerUsedAsTrailer1Text);
        restoreLic(2);
        return;
    }
    askOrApplyLic(2, key);
}

// The question for a trailer another driver has checked out (the account compared exactly),
// then the apply after the current frame.
void SceneEditInspectionReport::askOrApplyLic(int slot, std::optional<int> key) {
    // A key that is absent or not in the list leaves trailer null, so no question is asked and the
    // choice is applied directly.
    const std::vector<trailerEx>& licdata = slot == 1 ? licdata1 : licdata2;
    const trailerEx* trailer = nullptr;
    if (key)
        for (const trailerEx& t : licdata)
            if (t.id == key) {
                trailer = &t;
                break;
            }
    const platform::Weak<SceneEditInspectionReport> self(this);
    // Shared by the direct path and the "Yes" answer. The scene is looked up again at each stage,
    // because it may be closed while the question is open or before the deferred call runs.
    const auto apply = [self, slot, key] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        UiTool::RunMethodAsync(scene, [self, slot, key] {
            if (SceneEditInspectionReport* later = self.get()) later->applyLic(slot, key);
        });
    };
    // A missing driver or account is compared as empty text, so a checked-out trailer without a
    // driver still raises the question for a signed-in user.
    if (trailer && trailer->status == 1 && trailer->driver.value_or("") != Account().value_or("")) {
        const std::string question = replaced(replaced(kTrailerCheckedOutQuestion, "{0}", trailer->name.value_or("")),
                                              "{1}", trailer->driver.value_or(""));
        VeskViewApi::MessageBox(question, apply, rootNode(),
                                [self, slot] {
                                    // By now the dropdown already shows the refused trailer, so
                                    // "No" has to set it back to the slot's id.
                                    if (SceneEditInspectionReport* scene = self.get()) scene->restoreLic(slot);
                                },
                                "Yes", "No");
        return;
    }
    apply();
}

// Works because m_vehicleid1 and m_vehicleid2 are not changed until a choice is accepted. The
// value is set silently; a notifying setter would send the old trailer through the rules again.
void SceneEditInspectionReport::restoreLic(int slot) {
    VeskDropDown* drop = trailerDrop(slot);
    if (!drop) return;
    drop->setValueWithoutNotify(indexOfKey(*drop, slot == 1 ? m_vehicleid1 : m_vehicleid2));
    drop->refreshShownValue();
    setInput(trailerInput(slot), getCurrentDropStrValue(drop).value_or(""));
}

// Carries out an accepted choice: keep the pending changes, switch the slot, then rebuild the rows
// and put the changes back. The changes must be saved first, since the rebuild replaces the rows
// they were made in.
void SceneEditInspectionReport::applyLic(int slot, std::optional<int> key) {
    std::optional<int>& slotId = slot == 1 ? m_vehicleid1 : m_vehicleid2;
    saveChangeForReport();
    // Changes made for the previous trailer must not reappear on the new one. Filling an empty
    // slot or choosing the same trailer again discards nothing.
    if (isSet(slotId) && key != slotId) deleteTempChanges(slot);
    if (slot == 2 && key && getCurrentDropIntKey(Tralier1Drop).value_or(-1) < 0) {
        alert(kSetTrailer1FirstText);
        restoreLic(2);
        return;
    }
    const std::vector<trailerEx>& licdata = slot == 1 ? licdata1 : licdata2;
    const trailerEx* trailer = nullptr;
    if (key)
        for (const trailerEx& t : licdata)
            if (t.id == key) {
                trailer = &t;
                break;
            }
    // An id that is not in licdata is handled like no choice: the slot gets -1 and its fields are
    // cleared.
    if (trailer) {
        slotId = key;
        showTrailer(slot, trailer);
    } else {
        setInput(trailerInput(slot), "");
        // Nothing shows the trailer-1 arrow again for the rest of the visit.
        if (slot == 1 && Tralier1DropTempArrow) Tralier1DropTempArrow->setActive(false);
        (slot == 1 ? _trailer1Template : _trailer2Template).reset();
        slotId = -1;
        if (platform::ui::Text* label = slot == 1 ? Tralier1Name : Tralier2Name)
            label->setText(slot == 1 ? kNoTrailer1Label : kNoTrailer2Label);
        setInput(slot == 1 ? Jur1Text : Jur2Text, "");
        setInput(slot == 1 ? H1Text : H2Text, "");
        setInput(slot == 1 ? W1Text : W2Text, "");
    }
    // Aligns the input with the text of the main dropdown in either case, overriding what the
    // branches above put there.
    setInput(trailerInput(slot), getCurrentDropStrValue(trailerDrop(slot)).value_or(""));

    ShowLoading();
    const platform::Weak<SceneEditInspectionReport> self(this);
    UiTool::RunMethodDelay(this, [self, slot] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        // The order in the callback matters: the rows must exist before triggerrestore and
        // restoreChangeForReport run, and the loading display goes away once both are done.
        scene->refreshItemList([self, slot] {
            SceneEditInspectionReport* built = self.get();
            if (!built) return;
            built->triggerrestore(slot);
            built->restoreChangeForReport();
            built->HideLoading();
        }, false);
    }, 0.1);
}

void SceneEditInspectionReport::HideTempLic1Arrow() {}
void SceneEditInspectionReport::HideTempLic2Arrow() {}

// Counts from what the dropdowns show, not from m_vehicleid1 and m_vehicleid2. Index 0 is the
// empty entry, so values 3 and 0 give 1; a missing dropdown adds nothing.
int SceneEditInspectionReport::getLicCount() const {
    int count = 0;
    for (const VeskDropDown* drop : {Tralier1Drop, Tralier2Drop})
        if (drop && drop->value() > 0) ++count;
    return count;
}
