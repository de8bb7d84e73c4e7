-- The notes the report save's delete_dt fix-up changes, found without a pass over the table.
CREATE INDEX IF NOT EXISTS ix_inspection_notes_delete_dt ON inspection_notes (delete_dt) WHERE delete_dt = 'null';
