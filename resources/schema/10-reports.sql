-- Inspection reports: the report header, one item row per checklist item with the
-- per-unit mark families (index 0 power unit, 1 trailer 1, 2 trailer 2), the drivers'
-- notes, the report's additional information, the links from item rows to the
-- maintenance request items raised from them, and the known places of inspection.
--
-- Ids that the app generates (inspectionid, inspobjectid, notes' id) are decimal texts and
-- stay TEXT; insp_req_obj_link keeps the same ids as 64-bit numbers, as the server sends
-- them. Comparisons between the two work through SQLite's numeric affinity.

CREATE TABLE inspection_report (
  inspectionid TEXT,
  vehicleid INTEGER,
  vehiclename TEXT,
  companyname TEXT,
  address TEXT,
  reporttype INTEGER,
  triptype INTEGER,
  inspectiontime DATETIME,
  odometer REAL,
  hour REAL,
  location TEXT,
  tractorlic0 TEXT,
  jurisdiction0 TEXT,
  hight0 REAL,
  width0 REAL,
  tractorlic1 TEXT,
  jurisdiction1 TEXT,
  trailer1id INTEGER,
  hight1 REAL,
  width1 REAL,
  tractorlic2 TEXT,
  jurisdiction2 TEXT,
  trailer2id INTEGER,
  hight2 REAL,
  width2 REAL,
  otherdefect TEXT,
  enroutedefect TEXT,
  inspectresult INTEGER,
  deficiencytype INTEGER,
  inspector TEXT,
  status INTEGER,
  attatchment TEXT,
  repairresult INTEGER,
  repairer TEXT,
  userid INTEGER,
  create_dt DATETIME,
  assignuserid INTEGER,
  inspectionname TEXT,
  create_by TEXT,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  local_status INTEGER,
  change_his TEXT,
  operator_ TEXT,
  employee TEXT,
  cvip TEXT,
  driver TEXT,
  cvipexpiration DATETIME
);
CREATE INDEX ix_inspection_report_qorguid ON inspection_report (qorguid);
CREATE INDEX ix_inspection_report_inspectionid ON inspection_report (inspectionid);
CREATE INDEX ix_inspection_report_vehicleid ON inspection_report (vehicleid);
CREATE INDEX ix_inspection_report_inspectionname ON inspection_report (inspectionname);

CREATE TABLE inspection_object (
  inspectionid TEXT,
  itemid INTEGER,
  code TEXT,
  status INTEGER,
  userid INTEGER,
  inspobjectid TEXT,
  driver0 INTEGER,
  repairer0 INTEGER,
  driver1 INTEGER,
  repairer1 INTEGER,
  driver2 INTEGER,
  repairer2 INTEGER,
  create_by TEXT,
  qorguid TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  templateid INTEGER,
  local_status INTEGER,
  check1 INTEGER,
  check2 INTEGER,
  nc0 TEXT,
  nc1 TEXT,
  nc2 TEXT,
  dsubcodemm0 TEXT,
  dsubcodemm1 TEXT,
  dsubcodemm2 TEXT,
  rsubcodemm0 TEXT,
  rsubcodemm1 TEXT,
  rsubcodemm2 TEXT,
  forwardto INTEGER
);
CREATE INDEX ix_inspection_object_qorguid ON inspection_object (qorguid);
CREATE INDEX ix_inspection_object_inspectionid ON inspection_object (inspectionid, itemid);
CREATE INDEX ix_inspection_object_inspobjectid ON inspection_object (inspobjectid);
CREATE INDEX ix_inspection_object_itemid ON inspection_object (itemid, create_dt);
-- The rows the report save's sub-code text repair changes ('null' in an NSC column, 'null' or
-- an empty text in a sub-code column), and no others: the repair's update has this condition
-- word for word, so it visits these rows alone, however many the table holds.
CREATE INDEX ix_inspection_object_nc0 ON inspection_object (nc0) WHERE nc0 = 'null' OR nc1 = 'null' OR nc2 = 'null' OR dsubcodemm0 IN ('null', '') OR dsubcodemm1 IN ('null', '') OR dsubcodemm2 IN ('null', '') OR rsubcodemm0 IN ('null', '') OR rsubcodemm1 IN ('null', '') OR rsubcodemm2 IN ('null', '');

CREATE TABLE inspection_notes (
  id TEXT,
  inspobjectid TEXT,
  notes TEXT,
  notetype INTEGER,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  forwardto INTEGER,
  templateid INTEGER,
  itemid INTEGER,
  vehicleid INTEGER,
  qorguid TEXT,
  local_status INTEGER,
  photos TEXT,
  isopenitem INTEGER
);
CREATE INDEX ix_inspection_notes_qorguid ON inspection_notes (qorguid);
CREATE INDEX ix_inspection_notes_inspobjectid ON inspection_notes (inspobjectid);
CREATE INDEX ix_inspection_notes_vehicleid ON inspection_notes (vehicleid, itemid);
-- The notes whose delete_dt holds the text 'null', which every report save turns into NULL:
-- the save's update has this condition word for word, so it visits these rows alone.
CREATE INDEX ix_inspection_notes_delete_dt ON inspection_notes (delete_dt) WHERE delete_dt = 'null';

CREATE TABLE t_report_additional_info (
  id INTEGER,
  inspectionid TEXT,
  info TEXT,
  ftype INTEGER,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  local_status INTEGER
);
CREATE INDEX ix_t_report_additional_info_qorguid ON t_report_additional_info (qorguid);
CREATE INDEX ix_t_report_additional_info_inspectionid ON t_report_additional_info (inspectionid);

CREATE TABLE insp_req_obj_link (
  vehicleid INTEGER,
  inspobjectid INTEGER,
  reqobjectid INTEGER,
  upload_dt DATETIME,
  local_status INTEGER,
  dsubcodemm TEXT,
  confirm_repair TEXT,
  confirmed_by TEXT,
  confirmed_dt DATETIME,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_insp_req_obj_link_qorguid ON insp_req_obj_link (qorguid);
CREATE INDEX ix_insp_req_obj_link_inspobjectid ON insp_req_obj_link (inspobjectid);
CREATE INDEX ix_insp_req_obj_link_reqobjectid ON insp_req_obj_link (reqobjectid);

CREATE TABLE inspection_local (
  id INTEGER,
  address TEXT,
  description TEXT,
  create_by TEXT,
  qorguid TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME
);
CREATE INDEX ix_inspection_local_qorguid ON inspection_local (qorguid);
