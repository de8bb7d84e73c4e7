-- The checklist catalogue: templates, the items of each template with their per-template
-- settings, the items and their categories, the defect sub-codes of an item and its help
-- texts per group. All of it comes from the server, merged by qorguid. checklist_item has
-- no categoryname column: queries join it from checklist_item_category.
-- cancheckout is single precision in the row class; REAL here.

CREATE TABLE inspection_template (
  templateid INTEGER,
  name TEXT,
  desc TEXT,
  status INTEGER,
  cancheckout REAL,
  delete_dt DATETIME,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  qorguid TEXT,
  options TEXT
);
CREATE INDEX ix_inspection_template_qorguid ON inspection_template (qorguid);
CREATE INDEX ix_inspection_template_templateid ON inspection_template (templateid);

CREATE TABLE template_object (
  templateobjectid INTEGER,
  templateid INTEGER,
  itemid INTEGER,
  deficiencytype INTEGER,
  delete_dt DATETIME,
  edit_dt DATETIME,
  edit_by TEXT,
  create_by TEXT,
  create_dt DATETIME,
  itemtype INTEGER,
  forwardto INTEGER,
  inspectionid TEXT,
  qorguid TEXT,
  local_status INTEGER,
  subcodemm TEXT,
  listorder INTEGER,
  options TEXT
);
CREATE INDEX ix_template_object_qorguid ON template_object (qorguid);
CREATE INDEX ix_template_object_templateid ON template_object (templateid, itemid);

CREATE TABLE checklist_item (
  itemid INTEGER,
  name TEXT,
  desc TEXT,
  type INTEGER,
  itemtype_def INTEGER,
  nsc TEXT,
  categoryid INTEGER,
  enabled INTEGER,
  trailer INTEGER,
  delete_dt DATETIME,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  custom INTEGER,
  qorguid TEXT,
  local_status INTEGER,
  options TEXT
);
CREATE INDEX ix_checklist_item_qorguid ON checklist_item (qorguid);
CREATE INDEX ix_checklist_item_itemid ON checklist_item (itemid);

CREATE TABLE checklist_item_category (
  id INTEGER,
  name TEXT,
  desc TEXT,
  edit_dt DATETIME,
  qorguid TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  delete_dt DATETIME
);
CREATE INDEX ix_checklist_item_category_qorguid ON checklist_item_category (qorguid);
CREATE INDEX ix_checklist_item_category_id ON checklist_item_category (id);

CREATE TABLE checklist_item_subcodes (
  subcodeid INTEGER,
  subcode TEXT,
  name TEXT,
  defaultmm INTEGER,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  itemid INTEGER
);
CREATE INDEX ix_checklist_item_subcodes_qorguid ON checklist_item_subcodes (qorguid);
CREATE INDEX ix_checklist_item_subcodes_itemid ON checklist_item_subcodes (itemid);

CREATE TABLE item_help (
  id INTEGER,
  itemid INTEGER,
  notes TEXT,
  groupid INTEGER,
  groupname TEXT,
  create_by TEXT,
  create_dt DATETIME,
  edit_by TEXT,
  edit_dt DATETIME,
  delete_dt DATETIME,
  qorguid TEXT,
  local_status INTEGER
);
CREATE INDEX ix_item_help_qorguid ON item_help (qorguid);
CREATE INDEX ix_item_help_itemid ON item_help (itemid);
