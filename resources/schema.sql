-- The result store of reviv: seven tables, every column TEXT but id INTEGER.
-- id is a sequence number without a uniqueness constraint; the index only keeps
-- max(id) and the newest-first views fast on large tables.

CREATE TABLE t_geocoding (
  id INTEGER,
  baiduaddress TEXT, baiduelseinfo TEXT, baiduaddressdetail TEXT,
  baiduLongitude TEXT, baiduLatitude TEXT, baidulnglat TEXT,
  baiduprecise TEXT, baiduconfidence TEXT, baidulevel TEXT,
  baidumap TEXT, baidupanorama TEXT,
  source_id TEXT, baidustatus TEXT);
CREATE INDEX ix_geocoding_id ON t_geocoding (id);

CREATE TABLE t_ingeocoding (
  id INTEGER,
  baiduLatitude TEXT, baiduLongitude TEXT, baiduaddress TEXT, baidubusiness TEXT,
  baidudistrict TEXT, baiduprovince TEXT, baiducity TEXT, baidustreet TEXT,
  baidustreetnumber TEXT, baiducitycode TEXT, baidumap TEXT, baidulnglat TEXT,
  baidupanorama TEXT,
  source_id TEXT, baidustatus TEXT);
CREATE INDEX ix_ingeocoding_id ON t_ingeocoding (id);

CREATE TABLE t_place (
  id INTEGER,
  search_type TEXT, search_longitude_latitude TEXT, search_bounds_longitude_latitude TEXT,
  search_radus TEXT, search_city TEXT, search_key TEXT,
  place_name TEXT, place_longitude_latitude TEXT, place_address TEXT, place_telephone TEXT,
  place_uid TEXT, place_distance TEXT, place_type TEXT, place_tag TEXT, place_detail_url TEXT,
  place_price TEXT, place_shop_hours TEXT, place_overall_rating TEXT, place_taste_rating TEXT,
  place_service_rating TEXT, place_environment_rating TEXT, place_facility_rating TEXT,
  place_hygiene_rating TEXT, place_technology_rating TEXT, place_image_num TEXT,
  place_groupon_num TEXT, place_discount_num TEXT, place_comment_num TEXT,
  place_favorite_num TEXT, place_checkin_num TEXT, place_map TEXT, place_panorama TEXT);
CREATE INDEX ix_place_id ON t_place (id);

CREATE TABLE t_distance (
  id INTEGER,
  baiduaddress TEXT, baiduLongitude TEXT, baiduLatitude TEXT, baidulnglat TEXT,
  baidumap TEXT, baiduelseinfo TEXT, baidupanorama TEXT,
  s_baiduaddress TEXT, s_baiduLongitude TEXT, s_baiduLatitude TEXT, s_baidulnglat TEXT,
  s_baidumap TEXT, s_baiduelseinfo TEXT, s_baidupanorama TEXT,
  baidudistance TEXT);
CREATE INDEX ix_distance_id ON t_distance (id);

CREATE TABLE t_rm (
  id INTEGER,
  baiduaddress TEXT, s_baiduaddress TEXT,
  baidudistance_text TEXT, baidudistance_value TEXT,
  baiduduration_text TEXT, baiduduration_value TEXT,
  baiduLongitude TEXT, baiduLatitude TEXT, baidulnglat TEXT,
  s_baiduLongitude TEXT, s_baiduLatitude TEXT, s_baidulnglat TEXT,
  baidumode TEXT, baidutactics TEXT);
CREATE INDEX ix_rm_id ON t_rm (id);

-- Column mappings of the import windows. system_field is the caption shown to the
-- user and compared with sheet titles; it equals the result grids' titles, so a
-- sheet exported from a grid maps itself.
CREATE TABLE t_inport (id INTEGER, system_field TEXT, excel_field TEXT, sql_field TEXT);
CREATE INDEX ix_inport_id ON t_inport (id);
INSERT INTO t_inport (id, system_field, excel_field, sql_field) VALUES (1, '经度', '', 'Longitude');
INSERT INTO t_inport (id, system_field, excel_field, sql_field) VALUES (2, '纬度', '', 'Latitude');

CREATE TABLE t_address (id INTEGER, system_field TEXT, excel_field TEXT, sql_field TEXT);
CREATE INDEX ix_address_id ON t_address (id);
INSERT INTO t_address (id, system_field, excel_field, sql_field) VALUES (1, '地址', '', 'baiduaddress');
INSERT INTO t_address (id, system_field, excel_field, sql_field) VALUES (2, '名称', '', 'baiduelseinfo');
