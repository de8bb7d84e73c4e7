#pragma once
// Generated report item rows shared by the benches: a fleet of 40-item reports, one item in
// ten defective on the power unit, the rest checked. Each bench sets what is its own (the
// check code, trailer columns, the sub-code texts) on top.
#include <cstdint>
#include <string>

#include "data/DateTime.h"
#include "data/inspection_object.h"

namespace bench {

inline bool isDefectiveRow(int i) { return i % 10 == 3; }

// Row i of reports numbered from reportBase, items numbered from firstItem.
inline inspection_object itemRow(int i, std::int64_t reportBase, int firstItem, const DateTime& created) {
    inspection_object r;
    const bool defective = isDefectiveRow(i);
    r.inspectionid = std::to_string(reportBase + i / 40);
    r.itemid = firstItem + i % 40;
    r.status = 0;
    r.userid = 42;
    r.inspobjectid = std::to_string(2004210000000 + i);
    r.driver0 = defective ? 1 : 0;
    r.repairer0 = 0;
    r.driver1 = 0;
    r.repairer1 = 0;
    r.driver2 = 0;
    r.repairer2 = 0;
    r.create_by = "driver.one";
    r.qorguid = "3f2504e0-4f89-11d3-9a0c-" + std::to_string(100000000000 + i);
    r.create_dt = created.addMinutes(i % 1440);
    r.edit_by = "driver.one";
    r.edit_dt = created.addMinutes(i % 1440 + 5);
    r.templateid = 31;
    r.local_status = 0;
    r.nc0 = defective ? "10.4/12,13" : "10.4";
    r.forwardto = 1;
    return r;
}

}  // namespace bench
