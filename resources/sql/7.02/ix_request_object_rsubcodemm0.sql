-- The rows the report save's sub-code text repair changes, found without a pass over the table.
CREATE INDEX IF NOT EXISTS ix_request_object_rsubcodemm0 ON request_object (rsubcodemm0) WHERE rsubcodemm0 IN ('null', '') OR rsubcodemm1 IN ('null', '') OR rsubcodemm2 IN ('null', '');
