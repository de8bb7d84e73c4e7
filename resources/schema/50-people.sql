-- User accounts, the messages the server addresses to them, and the notification
-- requests the phone raises for the server (trigger_message: upload only, no qorguid).
-- An account is looked up by faccount without regard to case or by fid, hence the
-- index on lower(faccount) next to the one on fid (together they serve the OR lookup).
-- t_message.ftype is single precision in the row class; REAL here.

CREATE TABLE t_user (
  fid INTEGER,
  faccount TEXT,
  fpassword TEXT,
  ffirst_name TEXT,
  flast_name TEXT,
  femail TEXT,
  fgender INTEGER,
  fcontact TEXT,
  faddress TEXT,
  fstate INTEGER,
  delete_dt DATETIME,
  edit_dt DATETIME,
  edit_by TEXT,
  create_by TEXT,
  create_dt DATETIME,
  finitpassword TEXT,
  frsrv2 INTEGER,
  ftimestamp DATETIME,
  ffullname TEXT,
  fpostalcode TEXT,
  fphone TEXT,
  ffax TEXT,
  fgroup TEXT,
  fdigitalsignature TEXT,
  qorguid TEXT,
  femployee TEXT,
  fvehicleid INTEGER,
  fvehiclename TEXT,
  local_status INTEGER,
  locked INTEGER
);
CREATE INDEX ix_t_user_qorguid ON t_user (qorguid);
CREATE INDEX ix_t_user_faccount ON t_user (lower(faccount));
CREATE INDEX ix_t_user_fid ON t_user (fid);

CREATE TABLE t_message (
  fid INTEGER,
  ftitle TEXT,
  fcontent TEXT,
  fsender TEXT,
  frecipient TEXT,
  fstate INTEGER,
  frsrv1 TEXT,
  frsrv2 INTEGER,
  ftimestamp DATETIME,
  ftype REAL,
  furl TEXT,
  frandom REAL,
  edit_dt DATETIME,
  qorguid TEXT,
  local_status INTEGER,
  delete_dt DATETIME
);
CREATE INDEX ix_t_message_qorguid ON t_message (qorguid);

CREATE TABLE trigger_message (
  ftitle TEXT,
  fcontent TEXT,
  fsender TEXT,
  frecipient TEXT,
  fmsgtype INTEGER,
  ftimestamp DATETIME,
  other_param TEXT,
  vehicleid INTEGER,
  local_status INTEGER,
  edit_dt DATETIME,
  fid INTEGER,
  other_param2 TEXT
);
