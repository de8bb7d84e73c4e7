-- The views over the unit and notes tables. Each view stands on tables only (never on
-- another view), so that a patch script can replace one without touching the others.
--
-- v_vehicleinfo1 is the unit view every query reads: one row per unit (a devices row with
-- its vehicle row), with the unit's category, its live department link as group, and the
-- newest open maintenance request of the unit (at most one, so the row count stays one
-- per unit). v_vehicleinfo has the same columns; its requeststatus is '-1' in every row.
-- v_vehicletemplate lists every template linked to a unit; v_vehicledepartment and
-- v_vchiclecategory give a unit's department and category.
--
-- The notes views list the live inspection notes with the checklist item's name;
-- desname is the name of the report the note's item row belongs to. v_notes_history2 is
-- read per item row, v_notes_history3 per unit; v_notes_history1 is their older form
-- without desname, and v_notes_history adds the author's role instead.

CREATE VIEW v_vehicleinfo1 AS
SELECT
  d.id AS id,
  v.vin AS vin,
  d.name AS name,
  c.name AS category,
  v.status AS status,
  v.driver AS driver,
  v.edit_dt AS edit_dt,
  v.vehicleid AS vehicleid,
  d.positionid AS positionid,
  dep.name AS groupname,
  vd.departmentid AS groupid,
  mr.status AS requeststatus,
  mr.reqtype AS reqtype
FROM devices d
JOIN vehicle v ON v.vehicleid = d.id
LEFT JOIN vehicle_category vc ON vc.vehicleid = d.id
LEFT JOIN category c ON c.id = vc.categoryid
LEFT JOIN vehicle_department vd ON vd.vehicleid = d.id AND vd.delete_dt IS NULL
LEFT JOIN department dep ON dep.id = vd.departmentid
LEFT JOIN maintenance_request mr ON mr.rowid = (
  SELECT m.rowid FROM maintenance_request m
  WHERE m.vehicleid = d.id AND m.delete_dt IS NULL AND m.status < 6
  ORDER BY m.create_dt DESC LIMIT 1);

CREATE VIEW v_vehicleinfo AS
SELECT
  d.id AS id,
  v.vin AS vin,
  d.name AS name,
  c.name AS category,
  v.status AS status,
  v.driver AS driver,
  v.edit_dt AS edit_dt,
  v.vehicleid AS vehicleid,
  d.positionid AS positionid,
  dep.name AS groupname,
  vd.departmentid AS groupid,
  CASE WHEN mr.status IS NULL THEN '-1' ELSE '-1' END AS requeststatus,
  mr.reqtype AS reqtype
FROM devices d
JOIN vehicle v ON v.vehicleid = d.id
LEFT JOIN vehicle_category vc ON vc.vehicleid = d.id
LEFT JOIN category c ON c.id = vc.categoryid
LEFT JOIN vehicle_department vd ON vd.vehicleid = d.id AND vd.delete_dt IS NULL
LEFT JOIN department dep ON dep.id = vd.departmentid
LEFT JOIN maintenance_request mr ON mr.rowid = (
  SELECT m.rowid FROM maintenance_request m
  WHERE m.vehicleid = d.id AND m.delete_dt IS NULL AND m.status < 6
  ORDER BY m.create_dt DESC LIMIT 1);

CREATE VIEW v_vehicletemplate AS
SELECT
  vt.vehicleid AS vehicleid,
  vt.templateid AS templateid,
  t.name AS name
FROM vehicle_template vt
LEFT JOIN inspection_template t ON t.templateid = vt.templateid;

CREATE VIEW v_vehicledepartment AS
SELECT
  vd.vehicleid AS vehicleid,
  dep.name AS name,
  vd.departmentid AS departmentid
FROM vehicle_department vd
LEFT JOIN department dep ON dep.id = vd.departmentid
WHERE vd.delete_dt IS NULL;

CREATE VIEW v_vchiclecategory AS
SELECT
  vc.vehicleid AS vehicleid,
  c.name AS name
FROM vehicle_category vc
LEFT JOIN category c ON c.id = vc.categoryid;

CREATE VIEW v_notes_history AS
SELECT
  n.id AS id,
  n.notes AS notes,
  n.notetype AS notetype,
  n.create_dt AS create_dt,
  n.itemid AS itemid,
  n.templateid AS templateid,
  n.create_by AS create_by,
  n.vehicleid AS vehicleid,
  (SELECT ur.frole_name FROM t_sys_user_role ur
    WHERE lower(ur.fuser_account) = lower(n.create_by) LIMIT 1) AS frole_name,
  n.inspobjectid AS inspobjectid,
  n.photos AS photos
FROM inspection_notes n
WHERE n.delete_dt IS NULL;

CREATE VIEW v_notes_history1 AS
SELECT
  n.id AS id,
  n.notes AS notes,
  n.notetype AS notetype,
  (SELECT ci.name FROM checklist_item ci WHERE ci.itemid = n.itemid LIMIT 1) AS name,
  n.create_by AS create_by,
  n.create_dt AS create_dt,
  n.photos AS photos,
  n.itemid AS itemid,
  n.vehicleid AS vehicleid,
  n.inspobjectid AS inspobjectid
FROM inspection_notes n
WHERE n.delete_dt IS NULL;

CREATE VIEW v_notes_history2 AS
SELECT
  n.id AS id,
  n.notes AS notes,
  n.notetype AS notetype,
  (SELECT r.inspectionname FROM inspection_object o
    JOIN inspection_report r ON r.inspectionid = o.inspectionid
    WHERE o.inspobjectid = n.inspobjectid LIMIT 1) AS desname,
  (SELECT ci.name FROM checklist_item ci WHERE ci.itemid = n.itemid LIMIT 1) AS name,
  n.create_by AS create_by,
  n.create_dt AS create_dt,
  n.photos AS photos,
  n.itemid AS itemid,
  n.vehicleid AS vehicleid,
  n.inspobjectid AS inspobjectid
FROM inspection_notes n
WHERE n.delete_dt IS NULL;

CREATE VIEW v_notes_history3 AS
SELECT
  n.id AS id,
  n.notes AS notes,
  n.notetype AS notetype,
  (SELECT r.inspectionname FROM inspection_object o
    JOIN inspection_report r ON r.inspectionid = o.inspectionid
    WHERE o.inspobjectid = n.inspobjectid LIMIT 1) AS desname,
  (SELECT ci.name FROM checklist_item ci WHERE ci.itemid = n.itemid LIMIT 1) AS name,
  n.create_by AS create_by,
  n.create_dt AS create_dt,
  n.photos AS photos,
  n.itemid AS itemid,
  n.vehicleid AS vehicleid,
  n.inspobjectid AS inspobjectid
FROM inspection_notes n
WHERE n.delete_dt IS NULL;
