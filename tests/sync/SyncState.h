#pragma once
// The synchronisation's process-wide state, put back between tests: a test that leaves a flag
// set would change what the next one sees.
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"

namespace sync_test {

inline void resetSyncState() {
    namespace Q = QorSqliteTool;
    QorVar::isAsyncing = false;
    QorVar::isAsyncingInspectionObj = false;
    QorVar::isAsyncingInspectionObjTimeOut1 = false;
    QorVar::isAsyncingInspectionObjTimeOut2 = false;
    QorVar::_isResetingAsyncing = false;
    Q::_cancelSync = false;
    Q::_isTasking = false;
    Q::_isTaskingSuccess = false;
    Q::_TaskingTimeout = 60;
    Q::_timeOuted30Test = false;
    Q::_timeOuted2Test = false;
    Q::_timeOuted20Test = false;
    Q::_timeOutedTempTest = false;
    Q::current_syncdate = "2";
}

}  // namespace sync_test
