-- Diagnostic problem reports.
CREATE TABLE IF NOT EXISTS t_problem (
  id INTEGER,
  status INTEGER,
  local_status INTEGER,
  description TEXT,
  photos TEXT,
  attachment TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT
);
