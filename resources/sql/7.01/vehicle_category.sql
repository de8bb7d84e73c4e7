-- Soft deletion of category links.
ALTER TABLE vehicle_category ADD COLUMN delete_dt DATETIME;
