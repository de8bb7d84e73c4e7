-- Notes of an item row, with the report name as desname.
DROP VIEW IF EXISTS v_notes_history2;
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
