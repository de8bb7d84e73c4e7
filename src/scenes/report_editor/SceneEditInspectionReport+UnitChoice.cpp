// The power unit's choice and its odometer fetch.
#include <algorithm>
#include <any>

#include "data/AppTool.h"
#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "net/HttpUtil.h"
#include "net/OdometerReply.h"
#include "net/QorApi.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

namespace {

std::string idText(const std::optional<int>& id) { return id ? std::to_string(*id) : std::string(); }

std::string plainNumber(const std::optional<float>& value) { return value ? ValueText::formatFloat(*value) : ""; }

void setInput(platform::ui::InputField* input, const std::string& text) {
    if (input) input->setText(text);
}

}  // namespace

void SceneEditInspectionReport::OnSelectVehicle(int val) {
    if (m_vehicleid1.value_or(-1) >= 1) {
        alert(kRemoveTrailerFirstText);
        if (VehicleNameDrop) {
            int index = 0;
            const auto& options = VehicleNameDrop->options();
            for (std::size_t i = 0; i < options.size(); ++i)
                if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(options[i].get()))
                    if (keyed->Key == m_vehicleid) {
                        index = static_cast<int>(i);
                        break;
                    }
            VehicleNameDrop->setValueWithoutNotify(index);
            VehicleNameDrop->refreshShownValue();
        }
        return;
    }
    m_templateid = -1;
    unitChosenByUser_ = true;
    InitSelectVehicle(val);
    unitChosenByUser_ = false;
}

void SceneEditInspectionReport::InitSelectVehicle(int val) {
    m_vehicleid = getCurrentDropIntKey(VehicleNameDrop);
    _localVehicles.clear();
    if (isNewInspection()) {
        const std::string id = idText(m_vehicleid);
        if (m_vehicleid && AppTool::LocalNetConnectionStatus() &&
            std::find(_localVehicleIds.begin(), _localVehicleIds.end(), id) == _localVehicleIds.end()) {
            fetchOdometerAndHour();
            return;
        }
        _applaySelectVehicle(val);
    } else if (unitChosenByUser_) {
        _applaySelectVehicle(val);
    }
    if (m_vehicleid) InitTemplate(m_vehicleid, m_templateid);
}

void SceneEditInspectionReport::fetchOdometerAndHour() {
    const std::string body = idText(m_vehicleid);
    const platform::Weak<SceneEditInspectionReport> self(this);
    RunAsyncWithLoading([self, body] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        // The request is this scene's: leaving the scene drops it and its reply.
        scene->startRoutine(HttpUtil::postDataSync2(
            QorApi::getOdometerAndHourUrl, body,
            [self](std::any reply, std::any sent) {
                SceneEditInspectionReport* s = self.get();
                if (!s) return;
                const auto* replyText = std::any_cast<std::string>(&reply);
                const auto* sentText = std::any_cast<std::string>(&sent);
                s->onOdometerReply(replyText ? *replyText : "", sentText ? *sentText : "");
            },
            15));
    });
}

void SceneEditInspectionReport::onOdometerReply(const std::string& reply, const std::string& requestId) {
    if (std::optional<vehicle> reading = OdometerReply::reading(reply, requestId)) {
        if (std::find(_localVehicleIds.begin(), _localVehicleIds.end(), requestId) == _localVehicleIds.end())
            _localVehicleIds.push_back(requestId);
        reading->vehicleid = StringUtil::TryParseInt(requestId, 0, 0);
        _localVehicles.push_back(*reading);
    }
    // Another unit chosen meanwhile has been applied by its own choice.
    if (idText(m_vehicleid) != requestId) return;
    _applaySelectVehicle(0);
    if (m_vehicleid) InitTemplate(m_vehicleid, m_templateid);
}

void SceneEditInspectionReport::_applaySelectVehicle(int) {
    QorApi* callApi = api();
    const std::optional<vehicle> unit = callApi ? callApi->initVehicleById(idText(m_vehicleid)) : std::nullopt;
    if (!unit) return;
    const bool isNew = isNewInspection();
    // A stored report keeps its template choice: the unit's first template is chosen.
    if (isNew && m_templateid && *m_templateid <= 0) m_templateid = unit->defaulttemplateid;
    if (!isNew && !unitChosenByUser_) return;
    const vehicle* readings = &*unit;
    for (const vehicle& fetched : _localVehicles)
        if (fetched.vehicleid == m_vehicleid) {
            readings = &fetched;
            break;
        }
    setInput(OdometerInput, StringUtil::GetDoubleStr(readings->odometer, 2));
    setInput(HourInput, StringUtil::GetDoubleStr(readings->hour, 2));
    oldHour = readings->hour;
    oldOdometer = readings->odometer;
    setInput(TralierText, unit->tractorlic.value_or(""));
    setInput(JurText, unit->jurisdiction.value_or(""));
    setInput(HText, plainNumber(unit->hight));
    setInput(WText, plainNumber(unit->width));
    setInput(CompanyNameInput, unit->companyname.value_or(""));
    setInput(AddressInput, unit->address.value_or(""));
    setInput(CvipInput, unit->cvip.value_or(""));
    setInput(CvipDateInput, unit->cvipexpiration ? unit->cvipexpiration->format("yyyy-MM-dd HH:mm:ss") : "");
}
