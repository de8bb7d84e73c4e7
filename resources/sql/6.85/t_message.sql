-- Soft deletion of messages.
ALTER TABLE t_message ADD COLUMN delete_dt DATETIME;
