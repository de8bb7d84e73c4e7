-- Replaces the department view with the department id.
DROP VIEW IF EXISTS v_vehicledepartment;
CREATE VIEW v_vehicledepartment AS
SELECT
  vd.vehicleid AS vehicleid,
  dep.name AS name,
  vd.departmentid AS departmentid
FROM vehicle_department vd
LEFT JOIN department dep ON dep.id = vd.departmentid
WHERE vd.delete_dt IS NULL;
