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

// An absent id gives an empty string, not "0"; the same text form serves as request body, as entry
// in _localVehicleIds and as key for initVehicleById.
std::string idText(const std::optional<int>& id) { return id ? std::to_string(*id) : std::string(); }

std::string plainNumber(const std::optional<float>& value) { return value ? ValueText::formatFloat(*value) : ""; }

void setInput(platform::ui::InputField* input, const std::string& text) {
    if (input) input->setText(text);
}

}  // namespace

// The unit cannot change while trailer 1 holds an id of 1 or more; an absent id reads as -1 and
// lets the change through.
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
            // The old choice is put back silently, since notifying would report it as a fresh
            // selection.
            VehicleNameDrop->setValueWithoutNotify(index);
            VehicleNameDrop->refreshShownValue();
        }
        return;
    }
    // Dropping the template to -1 lets _applaySelectVehicle take the new unit's default, which it
    // does only for values of 0 or less.
    m_templateid = -1;
    InitSelectVehicle(val);
}

void SceneEditInspectionReport::InitSelectVehicle(int val) {
    m_vehicleid = getCurrentDropIntKey(VehicleNameDrop);
    // Readings fetched for an earlier choice are dropped before the new unit is shown;
    // _localVehicleIds stays, so a unit recorded there is not requested again here.
    _localVehicles.clear();
    if (isNewInspection()) {
        const std::string id = idText(m_vehicleid);
        if (m_vehicleid && AppTool::LocalNetConnectionStatus() &&
            std::find(_localVehicleIds.begin(), _localVehicleIds.end(), id) == _localVehicleIds.end()) {
            // onOdometerReply fills the header and calls InitTemplate itself; going on here would
            // build the template list while m_templateid may still be -1.
            fetchOdometerAndHour();
            return;
        }
        _applaySelectVehicle(val);
    }
    // A stored report keeps its header as it was: only the template list follows the unit.
    if (m_vehicleid) InitTemplate(m_vehicleid, m_templateid);
}

void SceneEditInspectionReport::fetchOdometerAndHour() {
    // The id is copied as text now, so the request keeps the unit chosen at this moment even if
    // m_vehicleid changes before it is sent.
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
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // an unexpected reply arrives as empty text.
                const auto* replyText = std::any_cast<std::string>(&reply);
                const auto* sentText = std::any_cast<std::string>(&sent);
                s->onOdometerReply(replyText ? *replyText : "", sentText ? *sentText : "");
            },
            15));
    });
}

void SceneEditInspectionReport::onOdometerReply(const std::string& reply, const std::string& requestId) {
    // The reply is applied to the unit in force when it arrives: that unit is recorded as
    // fetched, and the record (of the requested unit) fills the header only when it matches.
    if (std::optional<vehicle> reading = OdometerReply::reading(reply, requestId)) {
        const std::string inForce = idText(m_vehicleid);
        if (std::find(_localVehicleIds.begin(), _localVehicleIds.end(), inForce) == _localVehicleIds.end())
            _localVehicleIds.push_back(inForce);
        reading->vehicleid = StringUtil::TryParseInt(requestId, 0, 0);
        _localVehicles.push_back(*reading);
    }
    // This runs even without a usable reading: the header then shows the unit's own record and the
    // template list is still built.
    _applaySelectVehicle(0);
    if (m_vehicleid) InitTemplate(m_vehicleid, m_templateid);
}

// The parameter is not used; the unit comes from m_vehicleid, so callers set that first.
void SceneEditInspectionReport::_applaySelectVehicle(int) {
    QorApi* callApi = api();
    const std::optional<vehicle> unit = callApi ? callApi->initVehicleById(idText(m_vehicleid)) : std::nullopt;
    if (!unit) return;
    // A positive template id is kept, so 12 stays 12 while -1 becomes the unit's default; an
    // absent id is left absent.
    if (m_templateid && *m_templateid <= 0) m_templateid = unit->defaulttemplateid;
    if (!isNewInspection()) return;
    // Only the odometer and hour may come from a fetched record; the other fields are read from
    // unit.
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
