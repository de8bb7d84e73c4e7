-- Soft deletion of template links.
ALTER TABLE vehicle_template ADD COLUMN delete_dt DATETIME;
