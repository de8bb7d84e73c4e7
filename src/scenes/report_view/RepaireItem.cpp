/*
 * Shows a repairer's signature and repair time, reformatting the time for reading:
 * "20240305140709" becomes "2024-03-05 14:07:09".
 */
#include "scenes/report_view/RepaireItem.h"

#include "data/DateTime.h"
#include "platform/Templates.h"
#include "scenes/report_view/ReportRowParts.h"

void RepaireItem::BindData(const std::optional<std::string>& repaireTime, const std::string& repaireSign) {
    ReportRowParts::showSignature(RepaireSignImage, repaireSign);
    // A missing time clears the text so that a row bound again does not keep the earlier
    // repairer's date.
    if (!repaireTime) {
        ReportRowParts::setText(RepaireDateText, "");
        return;
    }
    if (const std::optional<DateTime> time = DateTime::parseExact(*repaireTime, "yyyyMMddHHmmss"))
        ReportRowParts::setText(RepaireDateText, time->format("yyyy-MM-dd HH:mm:ss"));
}

void RepaireItem::RegisterComponents() {
    platform::registerComponent<RepaireItem>("RepaireItem")
        .field("RepaireSignImage", &RepaireItem::RepaireSignImage)
        .field("RepaireDateText", &RepaireItem::RepaireDateText);
}
