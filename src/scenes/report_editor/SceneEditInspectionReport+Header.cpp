// The report editor's header form: the dropdown accessors, the operator, employee, unit,
// location and inspector fillers, the inspection time, the report type with its scan photo, the
// report notes and the trailer plate inputs.
#include <algorithm>
#include <memory>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/inspection_local.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/DatePicker.h"
#include "widgets/ImageControl.h"
#include "widgets/LocalImageView.h"
#include "widgets/MyOptionData.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/TextEdit.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Missing text counts as empty, and both case and outer blanks are dropped, so " Ann " and "ANN"
// compare equal. InitOper and InitEmployee pass both sides of a comparison through it.
std::string lowerTrim(const std::optional<std::string>& text) {
    return StringUtil::ToLower(std::string(StringUtil::Trimmed(text.value_or(""))));
}

// The option of dropDown whose key is key; the first option when none has it.
int indexOfKey(const platform::ui::Dropdown* dropDown, const std::optional<int>& key) {
    // A null dropdown gives 0, the same answer as a miss or a match on the first option, so
    // callers can't tell these three apart.
    if (!dropDown) return 0;
    const auto& options = dropDown->options();
    // Options that are not MyOptionDataInt are passed over but still count as positions, so the
    // result is a valid index into the dropdown. With duplicate keys the first one wins.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(options[i].get()))
            if (keyed->Key == key) return static_cast<int>(i);
    return 0;
}

// A scan photo is only ever a bare file name of the attachments folder: a name with a folder
// in it, or "." or "..", names nothing.
bool isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The name must already have passed isBareName; nothing is checked here. The slash is added only
// when the folder lacks one, so "/att" and "/att/" both give "/att/a.jpg" for "a.jpg".
std::string attachmentFile(const std::string& name) {
    std::string folder = FileTool::getAttachmentsPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace

// ---- Dropdown accessors

platform::ui::DropdownOption* SceneEditInspectionReport::getCurrentDropOption(const platform::ui::Dropdown* dropDown) {
    // Null stands for both a missing dropdown and one without options, so the four accessors below
    // need no checks of their own. The option stays owned by the dropdown: use the pointer at once
    // and don't keep it across a setOptions call.
    if (!dropDown || dropDown->options().empty()) return nullptr;
    return dropDown->selectedOption();
}

std::optional<int> SceneEditInspectionReport::getCurrentDropIntKey(const platform::ui::Dropdown* dropDown) {
    // dynamic_cast turns a null option into null and also rejects other option types, so nullopt
    // means no dropdown, no options or an option without an integer key.
    if (const auto* option = dynamic_cast<const MyOptionDataInt*>(getCurrentDropOption(dropDown))) return option->Key;
    return std::nullopt;
}

std::optional<std::string> SceneEditInspectionReport::getCurrentDropStrKey(const platform::ui::Dropdown* dropDown) {
    if (const auto* option = dynamic_cast<const MyOptionData*>(getCurrentDropOption(dropDown))) return option->Key;
    return std::nullopt;
}

std::any SceneEditInspectionReport::getCurrentDropDataKey(const platform::ui::Dropdown* dropDown) {
    // Goes through the shared base class, so it serves integer-keyed and string-keyed options
    // alike. An empty std::any means there was no such option.
    if (const auto* option = dynamic_cast<const MyOptionDataBase*>(getCurrentDropOption(dropDown)))
        return option->tempData;
    return {};
}

std::optional<std::string> SceneEditInspectionReport::getCurrentDropStrValue(const platform::ui::Dropdown* dropDown) {
    // Needs no cast because the text belongs to the base option, so it works for plain options
    // too.
    if (const platform::ui::DropdownOption* option = getCurrentDropOption(dropDown)) return option->text;
    return std::nullopt;
}

// ---- Operator and employee

void SceneEditInspectionReport::InitOper(const std::string& seloper) {
    if (!OperatorNameDrop) return;
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    int selected = -1;
    const std::string wanted = lowerTrim(seloper);
    for (std::size_t i = 0; i < m_alloperinfo.size(); ++i) {
        const t_user& user = m_alloperinfo[i];
        // The key is the user's fid, the same key InitEmployee uses. That is what lets the two
        // dropdowns find each other's entry.
        options.push_back(std::make_shared<MyOptionDataInt>(user.faccount.value_or(""), user.fid, user));
        // The loop runs on after a match, so of several equal accounts the last is selected. An
        // empty seloper matches nobody, not even a user without an account.
        if (!wanted.empty() && lowerTrim(user.faccount) == wanted) selected = static_cast<int>(i);
    }
    // Read before the options are replaced, so that an unmatched seloper leaves the dropdown at
    // its old position. It is an index and not a key, so it follows the position rather than the
    // user.
    const int kept = OperatorNameDrop->value();
    OperatorNameDrop->setOptions(std::move(options));
    // Set without notifying, so filling the form does not count as a choice by the user and does
    // not move the employee dropdown.
    OperatorNameDrop->setValueWithoutNotify(selected >= 0 ? selected : kept);
    OperatorNameDrop->refreshShownValue();
    // The handler holds a weak reference and looks the scene up on each call, so it does nothing
    // once the scene is gone. The other callbacks here follow the same pattern.
    const platform::Weak<SceneEditInspectionReport> self(this);
    OperatorNameDrop->onValueChanged().connect([self](int) {
        SceneEditInspectionReport* scene = self.get();
        if (!scene || !scene->EmployeeInputDrop) return;
        // Setting the index it already has raises nothing, so the pair does not loop.
        scene->EmployeeInputDrop->setValue(indexOfKey(scene->EmployeeInputDrop, getCurrentDropIntKey(scene->OperatorNameDrop)));
    });
}

// Call this after InitOper: when no name matches, the selection is taken from the operator
// dropdown, which must be filled by then.
void SceneEditInspectionReport::InitEmployee(const std::string& seloper, const std::string& selemployee) {
    if (!EmployeeInputDrop) return;
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    int selected = -1;
    const std::string wantedEmployee = lowerTrim(selemployee);
    const std::string wantedOperator = lowerTrim(seloper);
    for (std::size_t i = 0; i < m_alloperinfo.size(); ++i) {
        const t_user& user = m_alloperinfo[i];
        options.push_back(std::make_shared<MyOptionDataInt>(user.femployee.value_or(""), user.fid, user));
        // A user matches by employee name or, failing that, by operator account, but only when
        // selemployee is given. With selemployee empty the whole test is skipped and the operator
        // dropdown decides. The last matching user wins.
        if (!wantedEmployee.empty() &&
            (lowerTrim(user.femployee) == wantedEmployee || lowerTrim(user.faccount) == wantedOperator))
            selected = static_cast<int>(i);
    }
    EmployeeInputDrop->setOptions(std::move(options));
    // Looks for the operator's fid among the new options, so setOptions has to come first. If the
    // operator has no key that is found here, this gives index 0.
    if (selected < 0) selected = indexOfKey(EmployeeInputDrop, getCurrentDropIntKey(OperatorNameDrop));
    EmployeeInputDrop->setValueWithoutNotify(selected);
    EmployeeInputDrop->refreshShownValue();
    const platform::Weak<SceneEditInspectionReport> self(this);
    EmployeeInputDrop->onValueChanged().connect([self](int) {
        SceneEditInspectionReport* scene = self.get();
        if (!scene || !scene->OperatorNameDrop) return;
        // The mirror of the handler in InitOper: the chosen employee's fid picks the operator with
        // the same fid.
        scene->OperatorNameDrop->setValue(indexOfKey(scene->OperatorNameDrop, getCurrentDropIntKey(scene->EmployeeInputDrop)));
    });
}

// ---- Power unit

void SceneEditInspectionReport::InitDevices(std::optional<int> selvehicleid) {
    if (!VehicleNameDrop) return;
    // Earlier handlers are removed before the refill, so repeated calls don't stack them and
    // OnSelectVehicle can't run while the list is being rebuilt.
    VehicleNameDrop->onValueChanged().clear();
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    int selected = -1;
    // Without an api the list is simply empty; the rest of the method still runs and binds the
    // handler.
    if (QorApi* callApi = api()) {
        const std::vector<devices> units = callApi->initDevices();
        for (std::size_t i = 0; i < units.size(); ++i) {
            options.push_back(std::make_shared<MyOptionDataInt>(units[i].name.value_or(""), units[i].id, units[i]));
            // A unit without an id can't match, because selvehicleid must hold a value before the
            // two are compared.
            if (selvehicleid && units[i].id == selvehicleid) selected = static_cast<int>(i);
        }
    }
    const int kept = VehicleNameDrop->value();
    VehicleNameDrop->setOptions(std::move(options));
    VehicleNameDrop->setValueWithoutNotify(selected >= 0 ? selected : kept);
    VehicleNameDrop->refreshShownValue();
    // The silent set above raises no event, so the details of the selected unit are filled by this
    // direct call. It passes the value read back from the dropdown, which also covers the case
    // where the old index was kept.
    InitSelectVehicle(VehicleNameDrop->value());
    const platform::Weak<SceneEditInspectionReport> self(this);
    // Connected last, so only changes made after the fill reach OnSelectVehicle.
    VehicleNameDrop->onValueChanged().connect([self](int val) {
        if (SceneEditInspectionReport* scene = self.get()) scene->OnSelectVehicle(val);
    });
}

// ---- Location

void SceneEditInspectionReport::InitLocation(const std::optional<std::string>& sellocation) {
    if (!LocationDrop) return;
    LocationDrop->onValueChanged().clear();
    QorApi* callApi = api();
    const std::vector<inspection_local> list = callApi ? callApi->initLocation(m_edit_by) : std::vector<inspection_local>();
    const std::string wanted = sellocation.value_or("");
    // This test compares the text exactly, while the selection below ignores outer blanks. The two
    // can therefore disagree, which decides whether the extra first option is added.
    const bool exact = std::any_of(list.begin(), list.end(),
                                   [&wanted](const inspection_local& entry) { return entry.address.value_or("") == wanted; });
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    // A location that is not in the list gets its own option with key 0 at the top, so the
    // report's text is not lost. With "Depot" unknown, index 0 shows "Depot". With "Yard 5 "
    // wanted and "Yard 5" listed, both are present, and the listed one at index 1 or later is
    // selected.
    if (list.empty() || !exact) options.push_back(std::make_shared<MyOptionDataInt>(wanted, 0));
    int selected = 0;
    std::optional<std::string> matched;
    // This view points into wanted, so wanted must stay alive and unchanged until the loop ends.
    const std::string_view trimmedWanted = StringUtil::Trimmed(wanted);
    for (const inspection_local& entry : list) {
        if (StringUtil::Trimmed(entry.address.value_or("")) == trimmedWanted) {
            // Taken before the push, the size is the index this entry is about to get. It already
            // includes the extra first option, which the position in list would not.
            selected = static_cast<int>(options.size());
            matched = entry.address.value_or("");
        }
        options.push_back(std::make_shared<MyOptionDataInt>(entry.address.value_or(""), entry.id, entry));
    }
    LocationDrop->setOptions(std::move(options));
    LocationDrop->setValueWithoutNotify(selected);
    LocationDrop->refreshShownValue();
    // The input takes the listed spelling when there was a match, otherwise the report's own text,
    // so that it agrees with the selected option.
    if (LocationInput) LocationInput->setText(matched ? *matched : wanted);
    const platform::Weak<SceneEditInspectionReport> self(this);
    LocationDrop->onValueChanged().connect([self](int val) {
        if (SceneEditInspectionReport* scene = self.get()) scene->OnSelectLocation(val);
    });
}

// The index is ignored because the dropdown already holds the new selection. The text is copied
// into LocationInput, replacing what was typed there.
void SceneEditInspectionReport::OnSelectLocation(int) {
    if (LocationInput) LocationInput->setText(getCurrentDropStrValue(LocationDrop).value_or(""));
}

// ---- Assigned inspector

void SceneEditInspectionReport::InitAssignInspector(const std::string& selinspector) {
    if (!InspectorDrop) return;
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    int selected = -1;
    if (QorApi* callApi = api()) {
        const std::vector<t_user> users = callApi->getAssignInspectors();
        for (std::size_t i = 0; i < users.size(); ++i) {
            options.push_back(std::make_shared<MyOptionDataInt>(users[i].faccount.value_or(""), users[i].fid, users[i]));
            // Accounts are compared exactly here, unlike in InitOper: "ann" does not select "Ann".
            if (!selinspector.empty() && users[i].faccount.value_or("") == selinspector) selected = static_cast<int>(i);
        }
    }
    // As in InitOper, the old index is saved before the refill and used when no inspector matched.
    const int kept = InspectorDrop->value();
    InspectorDrop->setOptions(std::move(options));
    InspectorDrop->setValueWithoutNotify(selected >= 0 ? selected : kept);
    InspectorDrop->refreshShownValue();
}

// ---- Inspection time

void SceneEditInspectionReport::SetInspectionTimeEnabled(bool enabled) {
    if (!TimeInputPicker) return;
    if (enabled) {
        TimeInputPicker->node().setActive(true);
        return;
    }
    // TriggerClick is sent only while IsShow() is false, and the node is still active at this
    // point. Switching it off is left to the deferred call below, so the click comes first.
    if (!TimeInputPicker->IsShow()) TimeInputPicker->TriggerClick();
    const platform::Weak<SceneEditInspectionReport> self(this);
    UiTool::RunMethodAsync2(this, [self] {
        if (SceneEditInspectionReport* scene = self.get())
            if (scene->TimeInputPicker) scene->TimeInputPicker->node().setActive(false);
    });
}

void SceneEditInspectionReport::onTimeInputClick() {
    // An inactive picker node means the time is locked, which is the state
    // SetInspectionTimeEnabled(false) leaves behind. The click is then ignored and no dialog
    // opens.
    if (!TimeInputPicker || !TimeInputPicker->node().activeSelf() || !TimeInput) return;
    if (!TimeInputPicker->IsShow()) TimeInputPicker->TriggerClick();
    const platform::Weak<SceneEditInspectionReport> self(this);
    // The dialog starts from the current input text, and its answer goes to onTimeDialogResult,
    // which decides whether to accept it.
    VeskViewApi::EditDateText1(
        kTimeTitle, "", TimeInput->text(),
        [self](const std::string& text) {
            if (SceneEditInspectionReport* scene = self.get()) scene->onTimeDialogResult(text);
        },
        rootNode());
}

void SceneEditInspectionReport::onTimeDialogResult(const std::string& text) {
    // Text that DateTime can't parse is dropped and the old time stays in place, with no message.
    if (!DateTime::parse(text)) return;
    if (TimeInput) TimeInput->setText(text);
    // The picker keeps its own copy of the time, so it is updated together with the input;
    // otherwise the two would show different times.
    if (TimeInputPicker) TimeInputPicker->_dateTimeStr = text;
}

// Takes the text as it comes: unlike onTimeDialogResult, it neither parses it nor writes to the
// picker.
void SceneEditInspectionReport::onTimePicked(const std::string& text) {
    if (TimeInput) TimeInput->setText(text);
}

float SceneEditInspectionReport::PickerSpacerHeight(float containerHeight, float containerY, float contentHeight,
                                                   float barY, float barHeight) {
    // The extra height is what the container needs beyond the content. With a container 400 high
    // at y -100, content 600 high and a bar at y -200 that is 40 high, this is 500 - 360 = 140.
    // With content 900 high it is 500 - 660 = -160, which the next line turns into 0.
    const float extra = (containerHeight - containerY) - (contentHeight + barY - barHeight);
    return extra > 0 ? extra : 0;
}

void SceneEditInspectionReport::onPickerShownOrHidden() {
    const platform::Weak<SceneEditInspectionReport> self(this);
    // Measured in a deferred call rather than at once, so the sizes and IsShow() are read after
    // the current event has been handled.
    UiTool::RunMethodAsync2(this, [self] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene || !scene->pickerBottomHelper || !scene->TimeInputPicker) return;
        float height = 0;
        const platform::RectTransform* container = scene->TimeInputPicker->ContainerTf;
        Node* content = scene->MainScrollRect ? scene->MainScrollRect->content() : nullptr;
        // Space is reserved only while IsShow() is false and every part needed for the sum exists.
        // In all other cases the height stays 0 and the spacer collapses.
        if (!scene->TimeInputPicker->IsShow() && container && content && scene->TimeInputBar) {
            const platform::RectTransform& bar = scene->TimeInputBar->rectTransform();
            height = PickerSpacerHeight(container->height(), container->anchoredPosition().y,
                                        content->rectTransform().height(), bar.anchoredPosition().y, bar.height());
        }
        platform::RectTransform& spacer = scene->pickerBottomHelper->rectTransform();
        spacer.setSizeDelta({spacer.sizeDelta().x, height});
        // The height goes into the layout element as well as the rectangle, since a parent layout
        // group works from minimum and preferred heights and could override the size set above.
        if (auto* element = scene->pickerBottomHelper->getComponent<platform::ui::LayoutElement>()) {
            element->setMinHeight(height);
            element->setPreferredHeight(height);
        }
    });
}

// ---- Report type and scan photo

void SceneEditInspectionReport::OnChangeReportType(bool isOn) {
    _reportType = isOn ? 1 : 0;
    // The path can't be typed in either mode; OnOpenCamera fills it from the chosen photo.
    if (CameraPathInput) CameraPathInput->setInteractable(false);
    if (CameraBtn)
        if (auto* button = CameraBtn->getComponent<platform::ui::Selectable>()) button->setInteractable(isOn);
    // The parent is switched rather than the image itself, so whatever else sits under that parent
    // appears and disappears with it.
    if (CameraImage && CameraImage->node().parent()) CameraImage->node().parent()->setActive(isOn);
    for (Node* part : NormalGames)
        if (part) part->setActive(!isOn);
    const platform::Weak<SceneEditInspectionReport> self(this);
    if (!isOn) {
        SetInspectionTimeEnabled(false);
        // Returning to the normal form waits half a second before the relayout, after the parts
        // above were switched and the picker's deferred switch-off was queued.
        UiTool::RunMethodDelay(this, [self] {
            if (SceneEditInspectionReport* scene = self.get()) scene->relayoutForm();
        }, 0.5);
        return;
    }
    // The time is unlocked only for a new inspection whose m_isreadonly is neither 1 nor 2.
    // Otherwise the picker is left in the state it had.
    if (m_isreadonly != 1 && m_isreadonly != 2 && isNewInspection()) SetInspectionTimeEnabled(true);
    if (CameraPathInput && !CameraPathInput->text().empty()) {
        // The loading screen must go up before loadScanPhoto, which calls back immediately when it
        // refuses the name. In the other order the screen would be hidden first and then stay up.
        ShowLoading();
        loadScanPhoto([self] {
            SceneEditInspectionReport* scene = self.get();
            // Called whether or not the scene still exists, so the loading screen does not outlive
            // a closed editor.
            UnDestoryWrapper::HideLoading(false);
            if (scene) scene->relayoutForm();
        });
    }
}

// On a refused name the callback still runs, because callers have a loading screen open and rely
// on it to close that. On the other path the callback is handed to the image loader.
void SceneEditInspectionReport::loadScanPhoto(VeskCallBack::CallBackFunction loaded) {
    const std::string name = CameraPathInput ? CameraPathInput->text() : "";
    if (!CameraImage || !isBareName(name)) {
        // An empty name just means no photo was chosen, so only a non-empty refused name is
        // logged.
        if (!name.empty()) FileTool::FileLog("scan photo is not a bare file name: " + name, VarnuEnum::LogLevel::Warn);
        if (loaded) loaded();
        return;
    }
    UiTool::LoadSpriteImageAsync(CameraImage, "file://" + attachmentFile(name), this, std::move(loaded));
}

void SceneEditInspectionReport::OnOpenCamera() {
    if (!LocalImageView) return;
    const platform::Weak<SceneEditInspectionReport> self(this);
    LocalImageView->Show(
        [self](std::any name, std::any) {
            SceneEditInspectionReport* scene = self.get();
            // The pointer form of any_cast gives null for another type instead of throwing, so an
            // unexpected result is ignored.
            const auto* text = std::any_cast<std::string>(&name);
            if (!scene || !text || !scene->CameraPathInput) return;
            scene->CameraPathInput->setText(*text);
            scene->ShowLoading();
            scene->loadScanPhoto([self] {
                // Runs on the global wrapper and not on this scene, so hiding the loading screen
                // does not depend on the scene being alive. The relayout comes first, so the form
                // settles while still covered.
                UiTool::RunMethodAsyncFrame(QorVar::unDestoryWrapper, [self] {
                    if (SceneEditInspectionReport* later = self.get()) later->relayoutForm();
                    UnDestoryWrapper::HideLoading(false);
                }, 2);
            });
        },
        false);
}

void SceneEditInspectionReport::onCameraImageClick() {
    const std::string name = CameraPathInput ? CameraPathInput->text() : "";
    // Applies the same name check as loadScanPhoto, so a name that would not load as a preview
    // does not open full size either.
    if (!ImageControl || !isBareName(name)) return;
    ImageControl->Show(attachmentFile(name));
}

// ---- Report notes

std::string SceneEditInspectionReport::NotesDisplayText(const std::string& notes) {
    std::string text = notes;
    const std::string br = "<br/>";
    // Stored notes end in a break; one is cut so the display has no blank last line.
    // "a<br/>b<br/>" becomes "a<br/>b" here and "a\r\nb" after the loop.
    if (text.size() >= br.size() && text.compare(text.size() - br.size(), br.size(), br) == 0)
        text.erase(text.size() - br.size());
    // The search resumes at + 2, just past the two characters "\r\n" that were put in, so each
    // break is replaced once.
    for (std::size_t at = text.find(br); at != std::string::npos; at = text.find(br, at + 2)) text.replace(at, br.size(), "\r\n");
    return text;
}

void SceneEditInspectionReport::onAddNotes() {
    // Only the value 1 blocks new notes; with 2 a note can still be added.
    if (m_isreadonly == 1) return;
    const platform::Weak<SceneEditInspectionReport> self(this);
    // The plain text callback is left empty on purpose of the last one, which also receives the
    // dialog and can therefore keep it open when the note is refused.
    VeskViewApi::EditText(
        kNotesTitle, "", [](const std::string&) {}, rootNode(), 20, nullptr, "OK", "Cancel",
        [self](std::any dialog, std::any text) {
            SceneEditInspectionReport* scene = self.get();
            const auto* typed = std::any_cast<std::string>(&text);
            if (!scene || !typed) return;
            // A refused note calls PreventSave on the dialog, so the user can correct the text
            // instead of starting again. The pointer is checked because the cast can fail.
            if (!scene->takeReportNote(*typed))
                if (TextEdit* const* edit = std::any_cast<TextEdit*>(&dialog); edit && *edit) (*edit)->PreventSave();
        },
        true);
}

// False means the note was refused and nothing changed; onAddNotes relies on that result. Only
// truly empty text is refused, so a note of blanks is accepted.
bool SceneEditInspectionReport::takeReportNote(const std::string& text) {
    if (text.empty()) {
        alert(kNotesEmptyText, true, 80);
        return false;
    }
    // Each note is stored as header, break, text, break. With a header H and the text "Tire worn"
    // this is "H<br/>Tire worn<br/>", and the closing break separates it from the next note.
    const std::string note = StringUtil::GetActionLogHeaderStr(m_edit_by) + "<br/>" + text + "<br/>";
    if (reportAdditionalInfo) {
        reportAdditionalInfo->addNotes(note);
        // A local_status of 1 is kept, and any other value becomes 2. A record created in the
        // other branch keeps the status NewAdditionalInfo gave it.
        if (reportAdditionalInfo->local_status != 1) reportAdditionalInfo->local_status = 2;
    } else {
        reportAdditionalInfo = NewAdditionalInfo(m_inspectionid, m_edit_by);
        reportAdditionalInfo->addNotes(note);
    }
    // Shows all notes of the record, not just the new one, so the display matches what is stored.
    if (NotesText) NotesText->setText(NotesDisplayText(reportAdditionalInfo->getNotes()));
    if (NotesInput) NotesInput->setText("");
    relayoutForm();
    return true;
}

// ---- Trailer slots

void SceneEditInspectionReport::SetTrailer1Enabled(bool enabled) {
    // The mask covers the toggle when the slot is disabled, hence the inverted flag.
    if (Trailer1ToggleMask) Trailer1ToggleMask->setActive(!enabled);
}

void SceneEditInspectionReport::SetTrailer2Enabled(bool enabled) {
    if (Trailer2ToggleMask) Trailer2ToggleMask->setActive(!enabled);
}

// These lookups treat any slot other than 1 as the second trailer, so pass only 1 or 2.
VeskInputField* SceneEditInspectionReport::trailerInput(int slot) const { return slot == 1 ? Tralier1Input : Tralier2Input; }
VeskDropDown* SceneEditInspectionReport::trailerDrop(int slot) const { return slot == 1 ? Tralier1Drop : Tralier2Drop; }
VeskDropDown* SceneEditInspectionReport::trailerDropTemp(int slot) const {
    return slot == 1 ? Tralier1DropTemp : Tralier2DropTemp;
}
platform::ui::Toggle* SceneEditInspectionReport::trailerToggle(int slot) const {
    return slot == 1 ? ExpandTralier1Toggle : ExpandTralier2Toggle;
}

// Wires one trailer slot, with the slot number captured so both trailers share the same handlers.
// Earlier end-edit handlers are not cleared here, so bind each slot once.
void SceneEditInspectionReport::bindTrailerSlot(int slot) {
    const platform::Weak<SceneEditInspectionReport> self(this);
    if (VeskInputField* input = trailerInput(slot)) {
        VeskTrigger::BindEvent(&input->node(), ActionEventType::OnClick, [self, slot](Node*, EventData&) {
            if (SceneEditInspectionReport* scene = self.get()) scene->onTrailerInputClick(slot);
        });
        input->onValueChanged().connect([](const std::string&) {});
        input->onEndEdit().connect([self, slot](const std::string&) {
            if (SceneEditInspectionReport* scene = self.get()) scene->onTrailerInputEndEdit(slot);
        });
    }
    if (VeskDropDown* temp = trailerDropTemp(slot))
        temp->CancelFuction([self, slot] {
            if (SceneEditInspectionReport* scene = self.get()) scene->onTrailerFilterCancel(slot);
        });
    if (Node* arrow = slot == 1 ? Tralier1DropTempArrow : Tralier2DropTempArrow)
        VeskTrigger::BindEvent(arrow, ActionEventType::OnClick, [self, slot](Node*, EventData&) {
            // No callback is passed, because opening the list by the arrow does not set
            // _isOpeningDrop and so has nothing to reset.
            if (SceneEditInspectionReport* scene = self.get()) slot == 1 ? scene->ShowTempLic1(nullptr) : scene->ShowTempLic2(nullptr);
        });
}

void SceneEditInspectionReport::onTrailerInputClick(int slot) {
    VeskDropDown* temp = trailerDropTemp(slot);
    // An open list is recognised by its "Dropdown List" child node, so renaming that node would
    // stop the list from closing when the input is clicked.
    if (temp && temp->node().findChild("Dropdown List")) temp->hide();
}

void SceneEditInspectionReport::onTrailerInputEndEdit(int slot) {
    // One flag serves both slots. If slot 1 has just ended its edit, an end of edit in slot 2 is
    // ignored until the first list has reported back.
    if (_isOpeningDrop) return;
    _isOpeningDrop = true;
    const platform::Weak<SceneEditInspectionReport> self(this);
    UiTool::RunMethodDelay(this, [self, slot] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        // This callback resets the flag after the list is opened, so ShowTempLic1 and ShowTempLic2
        // must call it on every path. If one did not, later ends of edit would be ignored in both
        // slots.
        const VeskCallBack::CallBackByOneObj shown = [self](std::any) {
            if (SceneEditInspectionReport* later = self.get()) later->_isOpeningDrop = false;
        };
        slot == 1 ? scene->ShowTempLic1(shown) : scene->ShowTempLic2(shown);
    }, 0.2);
}

void SceneEditInspectionReport::onTrailerFilterCancel(int slot) {
    VeskInputField* input = trailerInput(slot);
    // Cancelling puts back the text of the slot's main dropdown, not of the temporary one, and an
    // empty text if nothing is selected. It is set without notifying, so the input's change
    // handlers don't run.
    if (input) input->setTextWithoutNotify(getCurrentDropStrValue(trailerDrop(slot)).value_or(""));
}
