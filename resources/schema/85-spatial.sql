-- Metadata tables of the SQLite spatial extension's published schema: registers of the
-- geometry columns of tables, views and virtual tables (access, field statistics, extent
-- statistics, change times), the spatial reference systems, the extension's history and
-- its statement log. Nothing in the app reads or writes them; they are here so that every
-- table of the file has its row class and every row class its table. Defaults are the
-- ones that schema gives; the time defaults name year 0, kept as the text it is.

CREATE TABLE geometry_columns (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  geometry_type INTEGER DEFAULT 0,
  coord_dimension INTEGER DEFAULT 0,
  srid INTEGER DEFAULT 0,
  spatial_index_enabled INTEGER DEFAULT 0
);

CREATE TABLE geometry_columns_auth (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  read_only INTEGER DEFAULT 0,
  hidden INTEGER DEFAULT 0
);

CREATE TABLE geometry_columns_field_infos (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  ordinal INTEGER DEFAULT 0,
  column_name TEXT DEFAULT '',
  null_values INTEGER DEFAULT 0,
  integer_values INTEGER DEFAULT 0,
  double_values INTEGER DEFAULT 0,
  text_values INTEGER DEFAULT 0,
  blob_values INTEGER DEFAULT 0,
  max_size INTEGER,
  integer_min INTEGER,
  integer_max INTEGER,
  double_min REAL,
  double_max REAL
);

CREATE TABLE geometry_columns_statistics (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  last_verified DATETIME,
  row_count INTEGER,
  extent_min_x REAL,
  extent_min_y REAL,
  extent_max_x REAL,
  extent_max_y REAL
);

CREATE TABLE geometry_columns_time (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  last_insert DATETIME DEFAULT '0000-01-01T00:00:00.000Z',
  last_update DATETIME DEFAULT '0000-01-01T00:00:00.000Z',
  last_delete DATETIME DEFAULT '0000-01-01T00:00:00.000Z'
);

CREATE TABLE geom_cols_ref_sys (
  f_table_name TEXT DEFAULT '',
  f_geometry_column TEXT DEFAULT '',
  geometry_type INTEGER DEFAULT 0,
  coord_dimension INTEGER DEFAULT 0,
  srid INTEGER DEFAULT 0,
  auth_name TEXT DEFAULT '',
  auth_srid INTEGER DEFAULT 0,
  ref_sys_name TEXT DEFAULT 'Unknown',
  proj4text TEXT DEFAULT '',
  srtext TEXT DEFAULT 'Undefined'
);

CREATE TABLE spatial_ref_sys (
  srid INTEGER DEFAULT 0,
  auth_name TEXT DEFAULT '',
  auth_srid INTEGER DEFAULT 0,
  ref_sys_name TEXT DEFAULT 'Unknown',
  proj4text TEXT DEFAULT '',
  srtext TEXT DEFAULT 'Undefined'
);

CREATE TABLE spatialite_history (
  event_id INTEGER DEFAULT 0,
  table_name TEXT DEFAULT '',
  geometry_column TEXT,
  event TEXT DEFAULT '',
  timestamp TEXT DEFAULT '',
  ver_sqlite TEXT DEFAULT '',
  ver_splite TEXT DEFAULT ''
);

CREATE TABLE sql_statements_log (
  id INTEGER,
  time_start DATETIME DEFAULT '0000-01-01T00:00:00.000Z',
  time_end DATETIME DEFAULT '0000-01-01T00:00:00.000Z',
  user_agent TEXT DEFAULT '',
  sql_statement TEXT DEFAULT '',
  success INTEGER DEFAULT 0,
  error_cause TEXT DEFAULT 'ABORTED'
);

CREATE TABLE views_geometry_columns (
  view_name TEXT DEFAULT '',
  view_geometry TEXT DEFAULT '',
  view_rowid TEXT DEFAULT '',
  f_table_name TEXT,
  f_geometry_column TEXT DEFAULT '',
  read_only INTEGER DEFAULT 0
);

CREATE TABLE views_geometry_columns_auth (
  view_name TEXT DEFAULT '',
  view_geometry TEXT DEFAULT '',
  hidden INTEGER DEFAULT 0
);

CREATE TABLE views_geometry_columns_field_infos (
  view_name TEXT DEFAULT '',
  view_geometry TEXT DEFAULT '',
  ordinal INTEGER DEFAULT 0,
  column_name TEXT DEFAULT '',
  null_values INTEGER DEFAULT 0,
  integer_values INTEGER DEFAULT 0,
  double_values INTEGER DEFAULT 0,
  text_values INTEGER DEFAULT 0,
  blob_values INTEGER DEFAULT 0,
  max_size INTEGER,
  integer_min INTEGER,
  integer_max INTEGER,
  double_min REAL,
  double_max REAL
);

CREATE TABLE views_geometry_columns_statistics (
  view_name TEXT DEFAULT '',
  view_geometry TEXT DEFAULT '',
  last_verified DATETIME,
  row_count INTEGER,
  extent_min_x REAL,
  extent_min_y REAL,
  extent_max_x REAL,
  extent_max_y REAL
);

CREATE TABLE virts_geometry_columns (
  virt_name TEXT DEFAULT '',
  virt_geometry TEXT DEFAULT '',
  geometry_type INTEGER DEFAULT 0,
  coord_dimension INTEGER DEFAULT 0,
  srid INTEGER DEFAULT 0
);

CREATE TABLE virts_geometry_columns_auth (
  virt_name TEXT DEFAULT '',
  virt_geometry TEXT DEFAULT '',
  hidden INTEGER DEFAULT 0
);

CREATE TABLE virts_geometry_columns_field_infos (
  virt_name TEXT DEFAULT '',
  virt_geometry TEXT DEFAULT '',
  ordinal INTEGER DEFAULT 0,
  column_name TEXT DEFAULT '',
  null_values INTEGER DEFAULT 0,
  integer_values INTEGER DEFAULT 0,
  double_values INTEGER DEFAULT 0,
  text_values INTEGER DEFAULT 0,
  blob_values INTEGER DEFAULT 0,
  max_size INTEGER,
  integer_min INTEGER,
  integer_max INTEGER,
  double_min REAL,
  double_max REAL
);

CREATE TABLE virts_geometry_columns_statistics (
  virt_name TEXT DEFAULT '',
  virt_geometry TEXT DEFAULT '',
  last_verified DATETIME,
  row_count INTEGER,
  extent_min_x REAL,
  extent_min_y REAL,
  extent_max_x REAL,
  extent_max_y REAL
);
