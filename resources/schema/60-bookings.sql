-- Bookings made on the server, check-outs and their history, and the accident and
-- safety-incident reports of a trip. Record numbers made on the phone (id of checkout,
-- checkout_history and driver_accident) are decimal texts.
--
-- driver_accident.local_status defaults to 0: a row written without it counts as in step
-- with the server rather than as NULL, which no upload query would ever pick up. The app
-- itself always writes the column (1 on insert, 2 on change).

CREATE TABLE booking (
  id INTEGER,
  vehicleid INTEGER,
  vehiclename TEXT,
  fromdatetime DATETIME,
  enddatetime DATETIME,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT
);
CREATE INDEX ix_booking_qorguid ON booking (qorguid);
CREATE INDEX ix_booking_vehicleid ON booking (vehicleid);

CREATE TABLE checkout (
  id TEXT,
  vehicleid INTEGER,
  vehiclename TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  local_status INTEGER
);
CREATE INDEX ix_checkout_qorguid ON checkout (qorguid);

CREATE TABLE checkout_history (
  id TEXT,
  vehicleid INTEGER,
  vehiclename TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  checkin_time DATETIME,
  checkout_time DATETIME,
  odometer REAL,
  hour REAL,
  qorguid TEXT,
  local_status INTEGER
);
CREATE INDEX ix_checkout_history_qorguid ON checkout_history (qorguid);

CREATE TABLE driver_accident (
  id TEXT,
  type INTEGER,
  notes TEXT,
  lat REAL,
  lng REAL,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  vehicleid INTEGER,
  qorguid TEXT,
  local_status INTEGER DEFAULT 0
);
CREATE INDEX ix_driver_accident_qorguid ON driver_accident (qorguid);
CREATE INDEX ix_driver_accident_id ON driver_accident (id);
CREATE INDEX ix_driver_accident_vehicleid ON driver_accident (vehicleid);

CREATE TABLE driver_saftyincident (
  id INTEGER,
  type INTEGER,
  notes TEXT,
  lat REAL,
  lng REAL,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  vehicleid INTEGER,
  qorguid TEXT
);
CREATE INDEX ix_driver_saftyincident_qorguid ON driver_saftyincident (qorguid);
