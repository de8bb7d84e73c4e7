-- The unit view the app reads: one row per unit.
DROP VIEW IF EXISTS v_vehicleinfo1;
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
