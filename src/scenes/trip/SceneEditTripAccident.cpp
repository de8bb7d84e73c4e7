/*
 * Edits one accident of a unit, either a new one or a recorded one handed over by the scene
 * before. InitEnd takes the unit id and the optional record out of SceneData, and whether
 * _accident is then set decides the title, the starting texts and, in Save, an update or an
 * insert. Save checks the unit first and the typed position second, writes through QorApi and goes
 * back only after a successful write. ViewWillBack returns the same unit id to the previous scene.
 */
#include "scenes/trip/SceneEditTripAccident.h"

#include <any>
#include <charconv>
#include <cmath>

#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "host/SceneManagerTool.h"
#include "host/SceneOpening.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "scenes/trip/AccidentItem.h"
#include "scenes/trip/TripTexts.h"

using platform::Node;

namespace {

using Self = platform::Weak<SceneEditTripAccident>;

std::string text(std::string_view view) { return std::string(view); }

// Reads the whole part as one number or gives none. std::from_chars ignores the locale but accepts
// neither leading blanks nor a plus sign, so both are removed first: " +45.5 " gives 45.5.
std::optional<double> decimal(std::string_view part) {
    part = StringUtil::Trimmed(part);
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, std::chars_format::fixed);
    // Leftover characters refuse the part: "12.5N" stops at the N, and "1e3" stops at the e
    // because the fixed format takes no exponent. The finite test is needed because from_chars
    // also accepts "inf" and "nan".
    if (error != std::errc() || end != part.data() + part.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<double, double>> SceneEditTripAccident::ParseLocation(const std::string& location) {
    // The search starts at index 1, so a comma in first place does not count as the separator:
    // "45.5" and ",5" both give (0, 0). With ",5,6" the later comma lets it pass, and the empty
    // first part then gives none.
    if (location.empty() || location.find(',', 1) == std::string::npos) return std::pair<double, double>{0, 0};
    const size_t first = location.find(',');
    const size_t second = location.find(',', first + 1);
    const std::optional<double> lat = decimal(std::string_view(location).substr(0, first));
    // For "1,2,3" first is 1 and second is 3, so the length is 3 - 1 - 1 = 1 and the part is "2".
    // Without a second comma the part runs to the end.
    const std::optional<double> lng = decimal(std::string_view(location).substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (!lat || !lng) return std::nullopt;
    return std::pair<double, double>{*lat, *lng};
}

std::string SceneEditTripAccident::LocationText(const driver_accident& accident) {
    // With neither value recorded this gives ",", which ParseLocation reads back as (0, 0).
    return AccidentItem::Decimal(accident.lat) + "," + AccidentItem::Decimal(accident.lng);
}

void SceneEditTripAccident::InitEnd() {
    m_vehicleid = SceneData ? SceneOpening::NavigationInt(SceneData->GetReceiceData("vehicleid")) : std::nullopt;
    const std::any received = SceneData ? SceneData->GetReceiceData("driver_accident") : std::any();
    // The pointer form of any_cast gives null on another type instead of throwing, so the sender
    // may store a plain row or an optional one. An empty optional, or nothing at all, leaves the
    // screen in its new-accident state.
    if (const auto* row = std::any_cast<driver_accident>(&received)) _accident = *row;
    else if (const auto* optional = std::any_cast<std::optional<driver_accident>>(&received)) _accident = *optional;
    if (_accident) {
        if (LocationInput) LocationInput->setText(LocationText(*_accident));
        if (NotesInput) NotesInput->setText(_accident->notes.value_or(""));
        if (NavigationBar) NavigationBar->SetTitle(text(TripTexts::EditAccidentTitle));
    } else if (NavigationBar) {
        NavigationBar->SetTitle(text(TripTexts::NewAccidentTitle));
    }
    const Self self(this);
    VeskTrigger::BindAction(SaveBtn, StoreActions, [self](Node*, platform::ui::EventData&) {
        if (SceneEditTripAccident* scene = self.get()) scene->Save();
    });
    VeskTrigger::BindEvent(CancelBtn, VarnuEnum::ActionEventType::OnClick,
                           [](Node*, platform::ui::EventData&) { SceneManagerTool::BackPreScence(); });
}

void SceneEditTripAccident::start() {
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->setAnchoredPosition({0, 0});
}

void SceneEditTripAccident::Save() {
    // An id of -1 counts as no unit, just like a missing one. Returning here also keeps the
    // dereference of m_vehicleid in the calls below valid.
    if (!m_vehicleid || *m_vehicleid == -1) {
        alertError(text(TripTexts::NoUnitInUseToast), true, 80);
        return;
    }
    // An empty input is no error, as it yields (0, 0); only a part that is no number stops the
    // save.
    const std::optional<std::pair<double, double>> position =
        ParseLocation(LocationInput ? LocationInput->text() : "");
    if (!position) {
        alertError(text(TripTexts::InvalidLocation), true, 80);
        return;
    }
    const std::string notes = NotesInput ? NotesInput->text() : "";
    const std::string account = Account().value_or("");
    QorApi* callApi = UnDestoryWrapper::Api();
    bool saved = false;
    if (callApi && _accident)
        saved = callApi->UpdateAccident(_accident->id.value_or(""), 0, notes, position->first, position->second,
                                        account, *m_vehicleid);
    else if (callApi)
        saved = callApi->NewAccident(0, notes, position->first, position->second, account, account, *m_vehicleid);
    // Without an API object saved is still false, so that case ends in the same failure message
    // and the typed values stay on screen.
    if (!saved) {
        alertError(text(TripTexts::SaveFailure), true, 80);
        return;
    }
    alertSuccess(text(TripTexts::AccidentSaved), true, 80);
    // The delayed step is started on the lasting wrapper and captures nothing of this scene, so it
    // does not depend on the scene still being there.
    UiTool::RunMethodDelay(QorVar::unDestoryWrapper, [] { SceneManagerTool::BackPreScence(); }, 2.0);
}

void SceneEditTripAccident::ViewWillBack() {
    SceneBase::ViewWillBack();
    if (SceneData) SceneData->SetPreNavigationData("vehicleid", m_vehicleid);
}

void SceneEditTripAccident::RegisterComponents() {
    SceneBase::registerFields(platform::registerComponent<SceneEditTripAccident>("SceneEditTripAccident"))
        .field("CancelBtn", &SceneEditTripAccident::CancelBtn)
        .field("SaveBtn", &SceneEditTripAccident::SaveBtn)
        .field("LocationInput", &SceneEditTripAccident::LocationInput)
        .field("NotesInput", &SceneEditTripAccident::NotesInput);
}
