-- Additional information of a report: report notes and additional drivers.
CREATE TABLE IF NOT EXISTS t_report_additional_info (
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
CREATE INDEX IF NOT EXISTS ix_t_report_additional_info_qorguid ON t_report_additional_info (qorguid);
CREATE INDEX IF NOT EXISTS ix_t_report_additional_info_inspectionid ON t_report_additional_info (inspectionid);
