-- Template options (JSON object text).
ALTER TABLE inspection_template ADD COLUMN options TEXT;
