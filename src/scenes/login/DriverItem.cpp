/*
 * Shows a signature in one row: BindData passes the image and the signature string to
 * ReportRowParts.
 */
#include "scenes/login/DriverItem.h"

#include "platform/Templates.h"
#include "scenes/login/ReportRowParts.h"

void DriverItem::BindData(const std::string& sign) { ReportRowParts::showSignature(SignImage, sign); }

void DriverItem::RegisterComponents() {
    platform::registerComponent<DriverItem>("DriverItem").field("SignImage", &DriverItem::SignImage);
}
