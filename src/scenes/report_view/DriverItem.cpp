/*
 * Binds one signature to a pooled row by passing it to the shared row helper, and registers the
 * row's type and image field.
 */
#include "scenes/report_view/DriverItem.h"

#include "platform/Templates.h"
#include "scenes/report_view/ReportRowParts.h"

void DriverItem::BindData(const std::string& sign) { ReportRowParts::showSignature(SignImage, sign); }

void DriverItem::RegisterComponents() {
    platform::registerComponent<DriverItem>("DriverItem").field("SignImage", &DriverItem::SignImage);
}
