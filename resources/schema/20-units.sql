-- Units and what hangs off them. A unit is one devices row (id and display name) with the
-- vehicle row of the same vehicleid, one vehicle_category and one vehicle_department row,
-- and any number of vehicle_template rows. Every write to vehicle finds the row by
-- vehicleid; the download merges every table here by qorguid except vehicle_summary,
-- which only goes up.
--
-- hight and width of vehicle are single precision in the row class and of trailer double
-- precision; both are REAL here, the row class decides the precision it reads.

CREATE TABLE vehicle (
  id INTEGER,
  vehicleid INTEGER,
  vin TEXT,
  type INTEGER,
  weight REAL,
  cvip TEXT,
  cvipexpiration DATETIME,
  unitnumber TEXT,
  year TEXT,
  make TEXT,
  model TEXT,
  odometer REAL,
  hour REAL,
  address TEXT,
  postalcode TEXT,
  phonenumber TEXT,
  platenumber TEXT,
  purchasedate DATETIME,
  insuranceexpiration DATETIME,
  regexpiration DATETIME,
  solddate DATETIME,
  status INTEGER,
  driver TEXT,
  companyname TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  tractorlic TEXT,
  jurisdiction TEXT,
  hight REAL,
  width REAL,
  local_status INTEGER,
  qorguid TEXT,
  prev_status INTEGER,
  deficiency_desc TEXT,
  defaulttemplateid INTEGER,
  previous_odometer REAL,
  previous_hour REAL
);
CREATE INDEX ix_vehicle_qorguid ON vehicle (qorguid);
CREATE INDEX ix_vehicle_vehicleid ON vehicle (vehicleid);

CREATE TABLE devices (
  id INTEGER,
  name TEXT,
  lastupdate DATETIME,
  positionid INTEGER,
  groupid INTEGER,
  attributes TEXT,
  phone TEXT,
  model TEXT,
  contact TEXT,
  category TEXT,
  uniqueid TEXT,
  disabled INTEGER,
  status TEXT,
  edit_dt DATETIME,
  qorguid TEXT,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_devices_qorguid ON devices (qorguid);
CREATE INDEX ix_devices_id ON devices (id);

CREATE TABLE category (
  name TEXT,
  description TEXT,
  symbol TEXT,
  id INTEGER,
  edit_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_category_qorguid ON category (qorguid);
CREATE INDEX ix_category_id ON category (id);

CREATE TABLE vehicle_category (
  vehicleid INTEGER,
  categoryid INTEGER,
  edit_dt DATETIME,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_vehicle_category_qorguid ON vehicle_category (qorguid);
CREATE INDEX ix_vehicle_category_vehicleid ON vehicle_category (vehicleid);

CREATE TABLE department (
  name TEXT,
  description TEXT,
  id INTEGER,
  edit_dt DATETIME,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_department_qorguid ON department (qorguid);
CREATE INDEX ix_department_id ON department (id);

CREATE TABLE vehicle_department (
  vehicleid INTEGER,
  departmentid INTEGER,
  edit_dt DATETIME,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_vehicle_department_qorguid ON vehicle_department (qorguid);
CREATE INDEX ix_vehicle_department_vehicleid ON vehicle_department (vehicleid);

CREATE TABLE vehicle_template (
  vehicleid INTEGER,
  templateid INTEGER,
  edit_dt DATETIME,
  id INTEGER,
  qorguid TEXT,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_vehicle_template_qorguid ON vehicle_template (qorguid);
CREATE INDEX ix_vehicle_template_vehicleid ON vehicle_template (vehicleid);

CREATE TABLE vehicle_summary (
  vehicleid INTEGER,
  vehiclename TEXT,
  distance REAL,
  averagespeed REAL,
  maxspeed REAL,
  spentfuel REAL,
  startodometer REAL,
  endodometer REAL,
  enginehours REAL,
  fix_distance REAL,
  fix_hours REAL,
  edit_dt DATETIME,
  local_status INTEGER,
  qorguid TEXT,
  previous_odometer REAL,
  previous_hour REAL,
  edit_by TEXT
);

CREATE TABLE documents (
  fid INTEGER,
  fvehicleid INTEGER,
  fvehiclename TEXT,
  fcreatetime DATETIME,
  fname TEXT,
  fdescription TEXT,
  furl TEXT,
  edit_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_documents_qorguid ON documents (qorguid);

CREATE TABLE trailer (
  id INTEGER,
  name TEXT,
  trailerlic TEXT,
  jurisdiction TEXT,
  hight REAL,
  width REAL,
  delete_dt DATETIME,
  edit_dt DATETIME,
  edit_by TEXT,
  create_by TEXT,
  create_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_trailer_qorguid ON trailer (qorguid);
