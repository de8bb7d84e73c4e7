-- Links from report item rows to the maintenance request items raised from them.
CREATE TABLE IF NOT EXISTS insp_req_obj_link (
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
CREATE INDEX IF NOT EXISTS ix_insp_req_obj_link_qorguid ON insp_req_obj_link (qorguid);
CREATE INDEX IF NOT EXISTS ix_insp_req_obj_link_inspobjectid ON insp_req_obj_link (inspobjectid);
CREATE INDEX IF NOT EXISTS ix_insp_req_obj_link_reqobjectid ON insp_req_obj_link (reqobjectid);
