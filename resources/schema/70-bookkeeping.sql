-- Local bookkeeping of the synchronisation (pick dates per table), the configuration row
-- the server delivers, the parent-child links kept for the server, and the diagnostic
-- problem report. None of these is downloaded, so none has a qorguid index.
--
-- The app inserts t_upload_table, t_download_table and config rows without id and relies
-- on the database to fill it, hence the rowid alias with AUTOINCREMENT. Rows are found by
-- tablename (at most one per table, kept so by the sync engine rather than by a unique
-- constraint, so that a stray second insert cannot fail a whole batch).

CREATE TABLE t_upload_table (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tablename TEXT,
  pickdate DATETIME
);
CREATE INDEX ix_t_upload_table_tablename ON t_upload_table (tablename);

CREATE TABLE t_download_table (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tablename TEXT,
  pickdate DATETIME
);
CREATE INDEX ix_t_download_table_tablename ON t_download_table (tablename);

CREATE TABLE config (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  SafetyIncidentUrl TEXT,
  LaserficheUrl TEXT,
  OdometerHugeHeight REAL,
  HourHugeHeight REAL
);

CREATE TABLE guid_rel (
  table0 TEXT,
  guid0 TEXT,
  table1 TEXT,
  guid1 TEXT,
  edit_dt DATETIME,
  local_status INTEGER
);

CREATE TABLE t_problem (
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
