// The saves: Save draft and Complete of a new report or a draft, the amend save of a completed
// report, and the synchronisation that follows a completed or amended save.
#include <cmath>
#include <memory>

#include "data/AppTool.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/ActionRun.h"
#include "host/SceneManagerTool.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/Routine.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using VarnuEnum::LogLevel;

namespace {

using Self = platform::Weak<SceneEditInspectionReport>;

std::string textOf(const platform::ui::InputField* input) { return input ? input->text() : std::string(); }


// Selects the status dropdown's entry of that key.
void selectStatus(platform::ui::Dropdown* drop, int status) {
    if (!drop) return;
    const auto& options = drop->options();
    // Entries are found by key and not by position, and entries without an integer key are
    // skipped. When no entry has the key, the selection stays as it was.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(options[i].get()))
            if (keyed->Key == status) {
                drop->setValue(static_cast<int>(i));
                drop->refreshShownValue();
                return;
            }
}

std::vector<std::optional<int>> openItemIds(QorApi& api, std::optional<int> vehicleid) {
    std::vector<std::optional<int>> ids;
    // Wraps the plain ids in optionals, the form in which both save calls take them.
    for (int id : api.getRequestOpenItemIds(vehicleid)) ids.emplace_back(id);
    return ids;
}

std::optional<trailerEx> trailerOf(const platform::ui::Dropdown* drop) {
    const std::any data = SceneEditInspectionReport::getCurrentDropDataKey(drop);
    if (const auto* row = std::any_cast<trailerEx>(&data)) return *row;
    if (const auto* opt = std::any_cast<std::optional<trailerEx>>(&data)) return *opt;
    return std::nullopt;
}

void logSyncEnd(const DateTime& startedAt, const std::string& sceneName, const std::string& code) {
    const DateTime now = DateTime::now();
    // The difference is in milliseconds. 125000 gives 125000 / 60000 = 2 minutes and 125 % 60 = 5
    // seconds. Whole hours drop out of the text, as the minutes are taken modulo 60.
    const int64_t elapsedMs = now - startedAt;
    const std::string timing = "==>method OnSynchronizeFromBack from " + startedAt.format("HH:mm:ss") + " to " +
                               now.format("HH:mm:ss") + " used " + std::to_string(elapsedMs / 60000 % 60) +
                               "min and " + std::to_string(elapsedMs / 1000 % 60) + "s at scene " + sceneName;
    FileTool::FileLog(timing, LogLevel::Info);
    platform::consoleEcho(timing);
    FileTool::FileLog("OnSynchronizeFromBack ============ended=====>" + code, LogLevel::Info);
}

std::string codeOf(const std::any& result) {
    // A result that is not a std::string gives an empty code, which syncOutcome reports as an
    // unknown error.
    const auto* code = std::any_cast<std::string>(&result);
    return code ? *code : "";
}

void storeSyncTime() {
    if (QorApi* api = UnDestoryWrapper::Api()) AppTool::SetString("LastAsyncTime", api->getCurrentDateTime());
}

void showOn(SceneBase* scene, const SceneEditInspectionReport::SyncOutcome& outcome) {
    if (!scene) return;
    if (outcome.error) scene->alertError(outcome.text);
    else scene->alert(outcome.text);
}

SceneBase* currentScene() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // Null when there is no current screen or when it is not a SceneBase, so callers have to check
    // the result.
    return host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
}

// A toast of the screen a save returns to. The editor is left at once after it, and a toast on
// its own canvas would go with it before anyone could read it; so the host waits until the
// editor has gone and the screen in front has started, and shows it there.
platform::Routine showWhenBack(Self editor, SceneEditInspectionReport::SyncOutcome outcome) {
    // All three conditions are needed: while the editor lives, the current scene may still be the
    // editor itself, and a new scene that has not finished its start is not ready for the toast.
    // Editor and outcome are coroutine parameters taken by value, because the caller's frame is
    // gone by the time the wait ends.
    const auto arrived = [editor] {
        SceneBase* scene = currentScene();
        return !editor.get() && scene && scene->InitEndRan();
    };
    co_await platform::until(arrived);
    showOn(currentScene(), outcome);
}

// Back to the screen before the editor, with the outcome shown there.
void backWith(const Self& editor, const SceneEditInspectionReport::SyncOutcome& outcome) {
    SceneManagerTool::BackPreScence();
    // The routine is started on the host because it has to outlive the editor it waits for.
    // Without a host the return still happens, just without a toast.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->startRoutine(showWhenBack(editor, outcome));
}

}  // namespace

// ---- Save draft and Complete

// "5" after a save means the report is stored and there was nothing to exchange: no failure
// is shown where none happened.
SceneEditInspectionReport::SyncOutcome SceneEditInspectionReport::syncOutcome(const std::string& code) {
    // Each text begins with the success of the save, as this is asked only once the report is
    // stored. Only "4" sets the error flag, which makes showOn use alertError; the other outcomes
    // go through alert.
    if (code == "0" || code == "5") return {kSaveSuccessText};
    if (code == "1") return {"Save success,Synchronization failed due to network issues."};
    if (code == "2") return {"Save success,Synchronization failed due to permission issues."};
    if (code == "3") return {"Save success,Synchronization failed due to program error."};
    if (code == "4") return {"Save success,Data synchronization will not run due to network unreachable.", true};
    return {"Save success,Synchronization failed due to unknown error."};
}

void SceneEditInspectionReport::onSaveDraft() {
    // The dropdown goes first because newReportRecord reads the status from it, while the status
    // passed to saveDraft decides what happens after the store. Both have to agree.
    selectStatus(StatusDrop, kStatusDraft);
    // The image name also tells the kinds of report apart further on: an empty one means a
    // checklist, with items, template and location to look after; a filled one means a scan, for
    // which these are skipped.
    saveDraft(ScanToggle && ScanToggle->isOn() ? textOf(CameraPathInput) : "", kStatusDraft);
}

void SceneEditInspectionReport::OnSaveComplated() {
    if (!(DefautToggle && DefautToggle->isOn())) {
        // A Scan report is the photo of the paper report: without one it records nothing.
        const std::string photo = textOf(CameraPathInput);
        if (photo.empty()) {
            alert(kNoPhotoText);
            return;
        }
        selectStatus(StatusDrop, kStatusCompleted);
        saveDraft(photo, kStatusCompleted);
        return;
    }
    const int counted = countCheckedItems();
    // When notes are missing and items are unchecked as well, the user is told about the notes
    // first.
    if (hasNoDeftypenotes()) {
        alert(kNotesMissingText);
        return;
    }
    if (counted < requiredCheckedItems(getLicCount())) {
        alert(kCheckAllText);
        return;
    }
    // Selected only after the checks have passed, so a refused Complete leaves the shown status
    // alone.
    selectStatus(StatusDrop, kStatusCompleted);
    saveDraft(ScanToggle && ScanToggle->isOn() ? textOf(CameraPathInput) : "", kStatusCompleted);
}

void SceneEditInspectionReport::saveDraft(const std::string& imageName, int status) {
    // The loading display covers the wait until the scheduled call and is taken down before
    // saveChecked, which may need to show a message or a question. The lambda holds its own copy
    // of the image name, since the reference may no longer be valid when it runs.
    ShowLoading();
    const Self self(this);
    UiTool::RunMethodAsync(
        this,
        [self, imageName, status] {
            SceneEditInspectionReport* scene = self.get();
            if (!scene) return;
            scene->HideLoading();
            scene->saveChecked(imageName, status);
        },
        true);
}

void SceneEditInspectionReport::saveChecked(const std::string& imageName, int status) {
    QorApi* callApi = api();
    if (!callApi) return;
    // The unit's stored readings, fresh for every save.
    const std::optional<int> unitKey = getCurrentDropIntKey(VehicleNameDrop);
    const std::vector<vehicle> units =
        unitKey ? callApi->getOdomandHour(std::to_string(*unitKey)) : std::vector<vehicle>();
    // Without a chosen unit, or without readings for it, both old values are cleared. Values left
    // from an earlier save would otherwise be compared with the readings of a different unit.
    if (units.empty()) {
        oldOdometer.reset();
        oldHour.reset();
    } else {
        oldOdometer = units.front().odometer;
        oldHour = units.front().hour;
    }
    std::string badField;
    const std::optional<SaveNumbers> numbers = readSaveNumbers(badField);
    if (!numbers) {
        std::string text = kNumberText;
        // kNumberText has to contain "{0}": find would return npos without it, and replace throws
        // std::out_of_range for that position.
        text.replace(text.find("{0}"), 3, badField);
        alert(text);
        return;
    }
    // A checklist report of a unit without a template would store another unit's checklist.
    if (imageName.empty() && TemplateDrop && TemplateDrop->options().empty()) {
        alert(kNoTemplateText);
        return;
    }
    SaveState state;
    state.numbers = *numbers;
    state.imageName = imageName;
    state.status = status;
    // A flag is set only if an old reading exists and differs by more than 0.01. With 1200 stored,
    // 1200.005 is no change and 1200.5 is one.
    state.changeHour = oldHour && std::abs(*oldHour - numbers->hour) > 0.01;
    state.changeOdometer = oldOdometer && std::abs(*oldOdometer - numbers->odometer) > 0.01;
    // Strictly smaller, without the flags' tolerance.
    const bool smaller = (oldOdometer && numbers->odometer < *oldOdometer) || (oldHour && numbers->hour < *oldHour);
    // With 1200 stored, 1199.995 brings up the question although its change flag stays off. An
    // empty field reads as 0, so clearing a reading that was above 0 asks as well.
    if (!smaller) {
        saveRecords(state);
        return;
    }
    const Self self(this);
    UiTool::RunMethodAsync(
        QorVar::unDestoryWrapper,
        [self, state] {
            SceneEditInspectionReport* scene = self.get();
            if (!scene) return;
            VeskViewApi::MessageBox(
                kSmallerReadingQuestion,
                [self, state] {
                    // Only OK goes on to saveRecords, with the state copied before the question
                    // appeared. Cancel has an empty handler: nothing is stored and the editor
                    // stays open with its pending changes.
                    if (SceneEditInspectionReport* s = self.get()) s->saveRecords(state);
                },
                scene->rootNode(), [] {}, "OK", "Cancel", "Notice", true, 0);
        },
        true);
}

void SceneEditInspectionReport::saveRecords(const SaveState& state) {
    QorApi* callApi = api();
    if (!callApi) return;
    // A location is required unless the template's options are there and say something other than
    // "Y". A missing template or missing options count as required, and a scan report is exempt
    // through the image name.
    const bool requiresLocation = !_truckTemplate || !_truckTemplate->templateOptions ||
                                  _truckTemplate->templateOptions->requiredlocation == "Y";
    if (state.imageName.empty() && requiresLocation && textOf(LocationInput).empty()) {
        alertError(kLocationBlankText);
        return;
    }
    inspection_report record = newReportRecord(state.numbers, state.imageName);
    std::vector<inspection_object> items;
    // A scan report is stored without item rows; its notes and added template rows are still
    // handed over.
    if (state.imageName.empty()) items = getInspectionObject();
    const std::vector<inspection_notes> notes = newNoteRecords();
    const std::vector<template_object> added = getNewTemplateObjList1();

    ShowLoading();
    const std::vector<std::optional<int>> openItems = openItemIds(*callApi, record.vehicleid);
    const std::string result = callApi->NewInspectionReport1(
        record, items, added, state.changeOdometer, state.changeHour, Account().value_or(""), notes, state.status,
        MajorToggle && MajorToggle->isOn(), DefectToggle && DefectToggle->isOn(), openItems, oldOdometer, oldHour,
        reportAdditionalInfo ? &*reportAdditionalInfo : nullptr);
    HideLoading();
    // The return comes before ClearTempData, so a failed save keeps the pending changes and can be
    // tried again.
    if (result == "false") {
        alert(kSaveFailureText);
        return;
    }
    ClearTempData();
    // A draft ends here: it is stored and the editor closes, without a synchronisation.
    if (state.status != kStatusCompleted) {
        alert(kReportSavedText);
        BackPreScence();
        return;
    }
    alert(result == "major" ? kReportSavedMajorText : kReportSavedText);
    ShowLoading();
    const Self self(this);
    // Report id, report kind and scene name are copied now, because the synchronisation may finish
    // after the editor has gone, when only the weak handle may be asked.
    const std::string reportId = record.inspectionid.value_or("");
    const bool scan = _reportType == 1;
    const std::string sceneName = SceneName;
    UiTool::RunMethodDelay(
        QorVar::unDestoryWrapper,
        [self, reportId, scan, sceneName] {
            QorApi* syncApi = UnDestoryWrapper::Api();
            if (!syncApi) {
                UnDestoryWrapper::HideLoading(false);
                return;
            }
            const DateTime startedAt = DateTime::now();
            // The save's run goes on until the result has been shown and the editor left.
            const auto synced = [self, reportId, scan, sceneName, startedAt](std::any result) {
                const std::string code = codeOf(result);
                logSyncEnd(startedAt, sceneName, code);
                // May be null by now. The log and the sync time do not need the editor, so they
                // are handled either way.
                SceneEditInspectionReport* scene = self.get();
                if (code == "0") storeSyncTime();
                UnDestoryWrapper::HideLoading(false);
                // The PDF is offered only for a checklist report that synchronised with "0" while
                // the editor is still there. In every other case, "5" included, the editor is left
                // at once and the outcome shown on the screen behind it.
                if (code == "0" && !scan && scene) scene->offerPdf(reportId);
                else backWith(self, syncOutcome(code));
            };
            syncApi->OnSynchronizeFromBack(true, ActionRun::carry(synced));
        },
        0.2);
}

void SceneEditInspectionReport::offerPdf(const std::string& reportId) {
    const Self self(this);
    // Both answers lead back to the previous screen: Cancel at once, OK after the export has
    // reported its result.
    VeskViewApi::MessageBox(
        kPdfQuestion,
        [self, reportId] {
            SceneEditInspectionReport* scene = self.get();
            if (!scene) return;
            scene->RunAsyncWithLoading([self, reportId] {
                SceneEditInspectionReport* s = self.get();
                if (!s) return;
                s->ExportPdf(reportId, [](std::any result) {
                    // The result 1 means success, but it only decides the echoed word; the way
                    // back is the same after a failed export. This callback captures nothing, so
                    // it does not depend on the editor still being there.
                    const auto* done = std::any_cast<int>(&result);
                    platform::consoleEcho(done && *done == 1 ? "success" : "failed");
                    SceneManagerTool::BackPreScence();
                });
            });
        },
        rootNode(), [] { SceneManagerTool::BackPreScence(); }, "OK", "Cancel", "Notice", true, 0);
}

// ---- Amend

void SceneEditInspectionReport::onSave() {
    ShowLoading();
    const Self self(this);
    UiTool::RunMethodAsync(
        this,
        [self] {
            if (SceneEditInspectionReport* scene = self.get()) scene->amendChecked();
        },
        true);
}

void SceneEditInspectionReport::amendChecked() {
    // Rows, counts and notes are all gathered while the loading display is up; it comes down
    // before the checks, which may have to show a message.
    std::vector<inspection_object> items = getInspectionObject();
    const std::vector<template_object> added = getNewTemplateObjList1();
    const bool noNotes = hasNoDeftypenotes();
    const int trailers = getLicCount();
    const int counted = countCheckedItems();
    const std::vector<inspection_notes> notes = newNoteRecords();
    HideLoading();
    // Here the unchecked items are reported before the missing notes, the other way round from
    // OnSaveComplated.
    if (counted < requiredCheckedItems(trailers)) {
        alert(kCheckAllText);
        return;
    }
    if (noNotes) {
        alert(kNotesMissingText);
        return;
    }
    // A report note or a driver joined in this visit is a change of its own.
    if (items.empty() && notes.empty() && added.empty() && !additionalInfoChanged()) {
        // Nothing is stored and no synchronisation starts; the user returns with a text saying so,
        // shown by the screen behind the editor.
        ClearTempData();
        backWith(Self(this), {kNothingChangedText});
        return;
    }
    QorApi* callApi = api();
    if (!callApi) return;
    ShowLoading();
    const std::optional<int> unitKey = getCurrentDropIntKey(VehicleNameDrop);
    const std::string unitText = getCurrentDropStrValue(VehicleNameDrop).value_or("");
    const std::optional<int> templateKey = getCurrentDropIntKey(TemplateDrop);
    const std::vector<std::optional<int>> openItems = openItemIds(*callApi, unitKey);
    std::optional<trailerEx> trailer1, trailer2;
    // The trailers are passed on only when m_isreadonly is 2. Otherwise both optionals stay empty,
    // whatever the dropdowns show.
    if (m_isreadonly == 2) {
        trailer1 = trailerOf(Tralier1Drop);
        trailer2 = trailerOf(Tralier2Drop);
    }
    // Unlike saveRecords, this hands over no report record, no readings and no status: just the
    // items, notes, unit, template, result toggles, trailers and additional information, under the
    // existing report id.
    const std::string result = callApi->SaveInspectionObjectandNotes(
        m_id, items, added, notes, unitKey, unitText, templateKey, Account().value_or(""),
        MajorToggle && MajorToggle->isOn(), DefectToggle && DefectToggle->isOn(), openItems, trailer1, trailer2,
        reportAdditionalInfo ? &*reportAdditionalInfo : nullptr);
    HideLoading();
    if (result == "false") {
        alert(kSaveFailureText);
        return;
    }
    // Only a major result gets a message at this point. A plain success is told by the outcome
    // text once the synchronisation has ended.
    if (result == "major") alert(kReportSavedMajorText);
    ShowLoading();
    const Self self(this);
    const std::string sceneName = SceneName;
    UiTool::RunMethodAsync(
        QorVar::unDestoryWrapper,
        [self, sceneName] {
            QorApi* syncApi = UnDestoryWrapper::Api();
            if (!syncApi) {
                UnDestoryWrapper::HideLoading(false);
                return;
            }
            const DateTime startedAt = DateTime::now();
            const auto synced = [self, sceneName, startedAt](std::any result) {
                UnDestoryWrapper::HideLoading(false);
                const std::string code = codeOf(result);
                logSyncEnd(startedAt, sceneName, code);
                if (code == "0") storeSyncTime();
                // An amended report leaves the editor after any code, without the PDF offer that
                // follows a completed one.
                backWith(self, syncOutcome(code));
            };
            syncApi->OnSynchronizeFromBack(true, ActionRun::carry(synced));
        },
        true);
    // Clearing can happen before the synchronisation has finished, because the run above works
    // with its own copies and reads none of the pending changes.
    ClearTempData();
}
