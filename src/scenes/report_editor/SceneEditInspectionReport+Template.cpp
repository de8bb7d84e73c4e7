// The template choice: the power unit's template list and what choosing one does.
#include <memory>

#include "host/UiTool.h"
#include "net/QorApi.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"

void SceneEditInspectionReport::InitTemplate(std::optional<int> vehicleid, std::optional<int> seltemplateid) {
    if (!TemplateDrop) return;
    // Listeners are removed before the list is refilled and a new one is attached at the very end.
    // Filling therefore triggers nothing, and repeated calls do not pile up listeners.
    TemplateDrop->onValueChanged().clear();
    QorApi* callApi = api();
    const std::optional<std::vector<inspection_template>> templates =
        callApi ? callApi->initTemplate(vehicleid ? std::to_string(*vehicleid) : std::string()) : std::nullopt;
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    int selected = 0;
    if (templates)
        for (const inspection_template& row : *templates) {
            // The size before the push is the index this entry is about to get. If no template
            // matches, the first entry stays selected.
            if (seltemplateid && row.templateid == seltemplateid) selected = static_cast<int>(options.size());
            options.push_back(std::make_shared<MyOptionDataInt>(row.name.value_or(""), row.templateid,
                                                                inspection_templateEx(row)));
        }
    TemplateDrop->setOptions(std::move(options));
    TemplateDrop->setValueWithoutNotify(selected);
    TemplateDrop->refreshShownValue();
    // The value was set silently, so the choice is applied by a direct call. It also has to run
    // for an empty list, where onSelectTemplate clears the template.
    onSelectTemplate(TemplateDrop->value());
    const platform::Weak<SceneEditInspectionReport> self(this);
    TemplateDrop->onValueChanged().connect([self](int value) {
        if (SceneEditInspectionReport* scene = self.get()) scene->onSelectTemplate(value);
    });
}

void SceneEditInspectionReport::onSelectTemplate(int) {
    if (!TemplateDrop || TemplateDrop->options().empty()) {
        _truckTemplate.reset();
        if (_reportType != 1) {
            alert(kNoTemplateText);
            // A checklist report without a template has no rows to fill in.
            clearItemList();
        }
        return;
    }
    _tempInsepectionItems.clear();
    ClearTempData();
    const std::any data = getCurrentDropDataKey(TemplateDrop);
    // The pointer form of any_cast yields null on empty or different data instead of throwing, so
    // an entry without a template resets the old one.
    if (const auto* chosen = std::any_cast<inspection_templateEx>(&data)) _truckTemplate = *chosen;
    else _truckTemplate.reset();
    // A missing template and a template without options are both treated as Forced_no_check.
    const checkoption option =
        _truckTemplate && _truckTemplate->templateOptions ? _truckTemplate->templateOptions->checkoption : Forced_no_check;
    if (CheckAllItemBtn) CheckAllItemBtn->setActive(isNewInspection() && option == Forced_all_check);
    ShowLoading();
    const platform::Weak<SceneEditInspectionReport> self(this);
    // The rebuild runs after a delay and finishes in a callback, so both steps look the scene up
    // again through the weak handle and stop if it is gone.
    UiTool::RunMethodDelay(
        this,
        [self, option] {
            SceneEditInspectionReport* scene = self.get();
            if (!scene) return;
            scene->refreshItemList(
                [self, option] {
                    SceneEditInspectionReport* s = self.get();
                    if (!s) return;
                    s->restoreChangeForReport();
                    s->HideLoading();
                    // Pre-checking comes after the pending changes are back in the rows, and
                    // checkDefectAll comes last so that it works on the final state.
                    if (s->isNewInspection() && option == Pre_checked) s->CheckAllItem();
                    s->checkDefectAll();
                },
                false);
        },
        0.1);
}
