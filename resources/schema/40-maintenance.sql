-- Maintenance requests raised from defects, their items (one per defective checklist item
-- of a report), the maintenance side's notes and its schedule. The phone only reads them;
-- requests and items are merged by qorguid and looked up by unit, report and item row.
-- maintenance_schedule has no reader or writer and is not merged, so it has no index.

CREATE TABLE maintenance_request (
  requestid TEXT,
  workorder TEXT,
  desc TEXT,
  vehicleid INTEGER,
  vehiclename TEXT,
  prioritytype INTEGER,
  itemtype INTEGER,
  inspectionid TEXT,
  delete_dt DATETIME,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  qorguid TEXT,
  status INTEGER,
  mechanicid INTEGER,
  mechanicname TEXT,
  templateid INTEGER,
  reqtype INTEGER,
  rejectreason TEXT,
  local_status INTEGER,
  change_his TEXT,
  requestnum TEXT,
  relinspid TEXT,
  forwardto INTEGER
);
CREATE INDEX ix_maintenance_request_qorguid ON maintenance_request (qorguid);
CREATE INDEX ix_maintenance_request_requestid ON maintenance_request (requestid);
CREATE INDEX ix_maintenance_request_vehicleid ON maintenance_request (vehicleid);
CREATE INDEX ix_maintenance_request_inspectionid ON maintenance_request (inspectionid);

CREATE TABLE request_object (
  reqobjectid TEXT,
  requestid TEXT,
  itemid INTEGER,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  noted INTEGER,
  local_status INTEGER,
  status INTEGER,
  inspobjectid TEXT,
  rsubcodemm0 TEXT,
  rsubcodemm1 TEXT,
  rsubcodemm2 TEXT
);
CREATE INDEX ix_request_object_qorguid ON request_object (qorguid);
CREATE INDEX ix_request_object_reqobjectid ON request_object (reqobjectid);
CREATE INDEX ix_request_object_requestid ON request_object (requestid);
CREATE INDEX ix_request_object_inspobjectid ON request_object (inspobjectid);
-- The rows the report save's sub-code text repair changes, as on inspection_object.
CREATE INDEX ix_request_object_rsubcodemm0 ON request_object (rsubcodemm0) WHERE rsubcodemm0 IN ('null', '') OR rsubcodemm1 IN ('null', '') OR rsubcodemm2 IN ('null', '');

CREATE TABLE maintenance_notes (
  id TEXT,
  requestid TEXT,
  itemid INTEGER,
  notes TEXT,
  userid INTEGER,
  create_dt DATETIME,
  create_by TEXT,
  edit_dt DATETIME,
  edit_by TEXT,
  delete_dt DATETIME,
  inspobjectid TEXT,
  isignore INTEGER,
  forwardto INTEGER,
  templateid INTEGER,
  vehicleid INTEGER,
  notetype INTEGER,
  qorguid TEXT
);
CREATE INDEX ix_maintenance_notes_qorguid ON maintenance_notes (qorguid);

CREATE TABLE maintenance_schedule (
  scheduleid INTEGER,
  name TEXT,
  desc TEXT,
  hour INTEGER,
  odometer INTEGER,
  date DATETIME,
  started BOOLEAN,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT
);
