-- The defect-code catalogue and the server's role and permission scheme. No screen reads
-- them; t_sys_role and t_sys_user_role are merged by qorguid on download.

CREATE TABLE defect_codes (
  id INTEGER,
  code TEXT,
  name TEXT,
  desc TEXT,
  userid INTEGER,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME
);

CREATE TABLE t_sys_role (
  fid INTEGER,
  frole_name TEXT,
  frole_desc TEXT,
  fissys BOOLEAN,
  edit_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_t_sys_role_qorguid ON t_sys_role (qorguid);

CREATE TABLE t_sys_user_role (
  fid INTEGER,
  fuser_account TEXT,
  frole_name TEXT,
  edit_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_t_sys_user_role_qorguid ON t_sys_user_role (qorguid);

CREATE TABLE t_sys_authority (
  fid INTEGER,
  fauthority_name TEXT,
  fauthority_desc TEXT,
  fpid INTEGER,
  edit_dt DATETIME,
  qorguid TEXT
);

CREATE TABLE t_sys_resource (
  fid INTEGER,
  fresource_name TEXT,
  fresource_desc TEXT,
  fresource_type TEXT,
  fresource_string TEXT,
  qorguid TEXT
);

CREATE TABLE t_sys_role_authority (
  fid INTEGER,
  frole_name TEXT,
  fauthority_name TEXT,
  qorguid TEXT
);

CREATE TABLE t_sys_authority_resource (
  fid INTEGER,
  fauthority_name TEXT,
  fresource_name TEXT,
  qorguid TEXT
);
