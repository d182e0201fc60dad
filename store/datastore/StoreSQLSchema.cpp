// StoreSQL schema: the creation scripts of the tables and views in the common
// dialect, the upgrade statements of older stores and the runner that creates,
// upgrades or refuses the schema when a store opens.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"

#include "found/sql/ISqlStmt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Tables in creation order, each followed by its sequence and indexes, then the fixed rows.
const char kTables[] =
    "CREATE TABLE vyrt_version ( type VARCHAR(20) NOT NULL CONSTRAINT vyrc_pk_version PRIMARY KEY , version DOUBLE );"
    "CREATE TABLE vyrt_info_types ( type VARCHAR(20) NOT NULL CONSTRAINT vyrc_pk_info_types PRIMARY KEY , descr VARCHAR(4000) );"
    "CREATE TABLE vyrt_user_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_user_info PRIMARY KEY, user_name VARCHAR(32), info_type VARCHAR(20) NOT NULL, value_clob CLOB );"
    "CREATE SEQUENCE vyrs_user_info;"
    "CREATE INDEX vyri_user_info_1 ON vyrt_user_info (user_name, info_type);"
    "CREATE TABLE vyrt_workspaces ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_workspaces PRIMARY KEY, name VARCHAR(1000), guid_str VARCHAR(38) NOT NULL, lock_id VARCHAR(128), access_ctrl_id INT NOT NULL, CONSTRAINT vyrc_uk_wksp_guid UNIQUE (guid_str) );"
    "CREATE SEQUENCE vyrs_workspaces;"
    "CREATE TABLE vyrt_workspace_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_wkspi PRIMARY KEY, workspace_id BIGINT NOT NULL CONSTRAINT vyrc_fk_wkspi_wksp REFERENCES vyrt_workspaces, parent_id BIGINT CONSTRAINT vyrc_fk_wkspi_prnt REFERENCES vyrt_workspace_info, info_type VARCHAR(300) NOT NULL, value_text VARCHAR(4000), value_clob CLOB );"
    "CREATE SEQUENCE vyrs_workspace_info;"
    "CREATE INDEX vyri_workspace_info_1 ON vyrt_workspace_info (workspace_id, id);"
    "CREATE TABLE vyrt_folders ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_fldr PRIMARY KEY, workspace_id BIGINT CONSTRAINT vyrc_fk_fldr_wksp REFERENCES vyrt_workspaces, parent_id BIGINT CONSTRAINT vyrc_fk_fldr_prnt REFERENCES vyrt_folders, name VARCHAR(750) NOT NULL, folder_type VARCHAR(20), control_flag INT, params_xml VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_folders;"
    "CREATE UNIQUE INDEX vyri_folders_1 ON vyrt_folders (workspace_id, parent_id, name);"
    "CREATE INDEX vyri_folders_2 ON vyrt_folders (workspace_id, id);"
    "CREATE TABLE vyrt_geoinfos ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_geoinfos PRIMARY KEY, lower_left_x DOUBLE, lower_left_y DOUBLE, resolution DOUBLE, size_x INT, size_y INT, slice_pos DOUBLE, slice_res DOUBLE, slice_no INT, frame_pos DOUBLE, frame_res DOUBLE, frame_no INT, geo_source VARCHAR(4), unit_type VARCHAR(10), coord_sys_name VARCHAR(1000), projection_str VARCHAR(4000), fit_flag CHAR(1) );"
    "CREATE SEQUENCE vyrs_geoinfos;"
    "CREATE TABLE vyrt_import_specs ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_imp_specs PRIMARY KEY );"
    "CREATE SEQUENCE vyrs_import_specs;"
    "CREATE TABLE vyrt_scenes ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_scenes PRIMARY KEY, name VARCHAR(1000) NOT NULL, scale DOUBLE, unit VARCHAR(10), pixel_size DOUBLE, multi_scn_flag CHAR(1), import_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_scn_impspc REFERENCES vyrt_import_specs, geo_info_id BIGINT NOT NULL CONSTRAINT vyrc_fk_scn_geoi REFERENCES vyrt_geoinfos, parent_id BIGINT CONSTRAINT vyrc_fk_scn_scn REFERENCES vyrt_scenes, folder_id BIGINT CONSTRAINT vyrc_fk_scn_fldr REFERENCES vyrt_folders );"
    "CREATE SEQUENCE vyrs_scenes;"
    "CREATE TABLE vyrt_scene_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_scni PRIMARY KEY, scene_id BIGINT NOT NULL CONSTRAINT vyrc_fk_scni_scn REFERENCES vyrt_scenes, parent_id BIGINT CONSTRAINT vyrc_fk_scni_prnt REFERENCES vyrt_scene_info, info_type VARCHAR(20) NOT NULL, value_text VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_scene_info;"
    "CREATE INDEX vyri_scene_info_1 ON vyrt_scene_info (scene_id, id);"
    "CREATE TABLE vyrt_extrn_files ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_ext_files PRIMARY KEY, filepath VARCHAR(4000), url VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_extrn_files;"
    "CREATE TABLE vyrt_img_layers ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_imgl PRIMARY KEY, import_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_imgl_impsp REFERENCES vyrt_import_specs, alias VARCHAR(1000) NOT NULL, file_id BIGINT NOT NULL CONSTRAINT vyrc_fk_imgl_file REFERENCES vyrt_extrn_files, driver_id VARCHAR(15), chnl_idx INT, geo_info_id BIGINT NOT NULL CONSTRAINT vyrc_fk_imgl_geoi REFERENCES vyrt_geoinfos, pxl_data_type INT, no_data_apply CHAR(4), no_data_value DOUBLE, scan_magnif DOUBLE );"
    "CREATE SEQUENCE vyrs_img_layers;"
    "CREATE INDEX vyri_img_layers_1 ON vyrt_img_layers (import_spec_id, id);"
    "CREATE TABLE vyrt_thm_layers ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_thml PRIMARY KEY, import_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_thml_impsp REFERENCES vyrt_import_specs, alias VARCHAR(1000) NOT NULL, file_id BIGINT NOT NULL CONSTRAINT vyrc_fk_thml_file REFERENCES vyrt_extrn_files, driver_id VARCHAR(15), chnl_idx INT, geo_info_id BIGINT CONSTRAINT vyrc_fk_thml_geoi REFERENCES vyrt_geoinfos, attr_file_id BIGINT CONSTRAINT vyrc_fk_thml_attrf REFERENCES vyrt_extrn_files, attr_driver_id VARCHAR(15), id_col_label VARCHAR(30), geom_type INT, line_width INT, point_size INT, diag_neighbour CHAR(1), no_data_apply CHAR(4), no_data_value DOUBLE );"
    "CREATE SEQUENCE vyrs_thm_layers;"
    "CREATE INDEX vyri_thm_layers_1 ON vyrt_thm_layers (import_spec_id, id);"
    "CREATE TABLE vyrt_attr_aliases ( thm_layer_id BIGINT NOT NULL CONSTRAINT vyrc_fk_attra_thml REFERENCES vyrt_thm_layers, attr VARCHAR(30) NOT NULL, alias VARCHAR(30) NOT NULL );"
    "CREATE INDEX vyri_attr_aliases_1 ON vyrt_attr_aliases (thm_layer_id);"
    "CREATE TABLE vyrt_md_layers ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_mdl PRIMARY KEY, import_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_mdl_impspc REFERENCES vyrt_import_specs, alias VARCHAR(1000) NOT NULL, file_id BIGINT NOT NULL CONSTRAINT vyrc_fk_mdl_file REFERENCES vyrt_extrn_files, driver_id VARCHAR(15), conversion CLOB );"
    "CREATE SEQUENCE vyrs_md_layers;"
    "CREATE INDEX vyri_md_layers_1 ON vyrt_md_layers (import_spec_id, id);"
    "CREATE TABLE vyrt_oper_types ( type VARCHAR(30) NOT NULL CONSTRAINT vyrc_pk_oper_types PRIMARY KEY , descr VARCHAR(4000), access_ctrl_id INT );"
    "CREATE TABLE vyrt_operations ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_oper PRIMARY KEY, date_time TIMESTAMP NOT NULL, workspace_id BIGINT CONSTRAINT vyrc_fk_oper_wksp REFERENCES vyrt_workspaces, user_name VARCHAR(32) NOT NULL, oper_type VARCHAR(30) NOT NULL, hash_value VARCHAR(44) );"
    "CREATE SEQUENCE vyrs_operations;"
    "CREATE INDEX vyri_operations_1 ON vyrt_operations (workspace_id, id);"
    "CREATE TABLE vyrt_rulesets ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_rulesets PRIMARY KEY, name VARCHAR(1000), access_ctrl_id INT NOT NULL );"
    "CREATE SEQUENCE vyrs_rulesets;"
    "CREATE TABLE vyrt_ruleset_vers ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_rulev PRIMARY KEY, ruleset_id BIGINT NOT NULL CONSTRAINT vyrc_fk_rulev_rule REFERENCES vyrt_rulesets, oper_id BIGINT NOT NULL CONSTRAINT vyrc_fk_rulev_oper REFERENCES vyrt_operations, file_id BIGINT CONSTRAINT vyrc_fk_rulev_file REFERENCES vyrt_extrn_files, version INT, content CLOB, hash_value VARCHAR(44) );"
    "CREATE SEQUENCE vyrs_ruleset_vers;"
    "CREATE INDEX vyri_ruleset_vers ON vyrt_ruleset_vers (ruleset_id, id);"
    "CREATE TABLE vyrt_ruleset_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_rulei PRIMARY KEY, ruleset_id BIGINT NOT NULL CONSTRAINT vyrc_fk_rulei_rule REFERENCES vyrt_rulesets, ruleset_ver_id BIGINT CONSTRAINT vyrc_fk_rulei_rulv REFERENCES vyrt_ruleset_vers, parent_id BIGINT CONSTRAINT vyrc_fk_rulei_prnt REFERENCES vyrt_ruleset_info, info_type VARCHAR(20) NOT NULL, value_text VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_ruleset_info;"
    "CREATE INDEX vyri_ruleset_info_1 ON vyrt_ruleset_info (ruleset_id, ruleset_ver_id, id);"
    "CREATE TABLE vyrt_runs ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_run PRIMARY KEY, workspace_id BIGINT CONSTRAINT vyrc_fk_run_wksp REFERENCES vyrt_workspaces, oper_id BIGINT NOT NULL CONSTRAINT vyrc_fk_run_oper REFERENCES vyrt_operations, ruleset_ver_id BIGINT NOT NULL CONSTRAINT vyrc_fk_run_rulev REFERENCES vyrt_ruleset_vers, name VARCHAR(750) );"
    "CREATE SEQUENCE vyrs_runs;"
    "CREATE UNIQUE INDEX vyri_runs_1 ON vyrt_runs (workspace_id, name);"
    "CREATE TABLE vyrt_run_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_runi PRIMARY KEY, run_id BIGINT NOT NULL CONSTRAINT vyrc_fk_runi_run REFERENCES vyrt_runs, parent_id BIGINT CONSTRAINT vyrc_fk_runi_prnt REFERENCES vyrt_run_info, info_type VARCHAR(20) NOT NULL, value_text VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_run_info;"
    "CREATE INDEX vyri_run_info_1 ON vyrt_run_info (run_id, id);"
    "CREATE TABLE vyrt_export_specs ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_expsp PRIMARY KEY );"
    "CREATE SEQUENCE vyrs_export_specs;"
    "CREATE TABLE vyrt_export_items ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_expi PRIMARY KEY, export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_expi_expsp REFERENCES vyrt_export_specs, name VARCHAR(30) NOT NULL, type VARCHAR(5), file_id BIGINT CONSTRAINT vyrc_fk_expi_file REFERENCES vyrt_extrn_files, driver_id VARCHAR(15), options VARCHAR(30), project_ver INT, ruleset_ver_id BIGINT NOT NULL CONSTRAINT vyrc_fk_expi_rulev REFERENCES vyrt_ruleset_vers, loaded CHAR(1) );"
    "CREATE SEQUENCE vyrs_export_items;"
    "CREATE INDEX vyri_export_items_1 ON vyrt_export_items (export_spec_id, id);"
    "CREATE TABLE vyrt_projects ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_prj PRIMARY KEY, workspace_id BIGINT CONSTRAINT vyrc_fk_prj_wksp REFERENCES vyrt_workspaces, folder_id BIGINT CONSTRAINT vyrc_fk_prj_fldr REFERENCES vyrt_folders, parent_id BIGINT CONSTRAINT vyrc_fk_prj_prnt REFERENCES vyrt_projects, sub_type CHAR(4), auto_project CHAR(1), curr_ver_id BIGINT, js_timestamp BIGINT, guid_str VARCHAR(38) NOT NULL, full_name_path VARCHAR(750), CONSTRAINT vyrc_uk_prj_guid UNIQUE (guid_str) );"
    "CREATE SEQUENCE vyrs_projects;"
    "CREATE UNIQUE INDEX vyri_projects_1 ON vyrt_projects (workspace_id, full_name_path);"
    "CREATE INDEX vyri_projects_2 ON vyrt_projects (parent_id);"
    "CREATE TABLE vyrt_project_vers ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_prjv PRIMARY KEY, project_id BIGINT NOT NULL CONSTRAINT vyrc_fk_prjv_prj REFERENCES vyrt_projects, oper_id BIGINT NOT NULL CONSTRAINT vyrc_fk_prjv_oper REFERENCES vyrt_operations, scene_id BIGINT NOT NULL CONSTRAINT vyrc_fk_prjv_scn REFERENCES vyrt_scenes, file_id BIGINT CONSTRAINT vyrc_fk_prjv_file REFERENCES vyrt_extrn_files, run_id BIGINT CONSTRAINT vyrc_fk_prjv_run REFERENCES vyrt_runs, ruleset_ver_id BIGINT CONSTRAINT vyrc_fk_prjv_rulev REFERENCES vyrt_ruleset_vers, export_spec_id BIGINT CONSTRAINT vyrc_fk_prjv_expsp REFERENCES vyrt_export_specs, version INT, status VARCHAR(12) );"
    "CREATE SEQUENCE vyrs_project_vers;"
    "CREATE INDEX vyri_project_vers_1 ON vyrt_project_vers (project_id, id);"
    "CREATE TABLE vyrt_project_info ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_prji PRIMARY KEY, project_id BIGINT NOT NULL CONSTRAINT vyrc_fk_prji_prj REFERENCES vyrt_projects, project_ver_id BIGINT CONSTRAINT vyrc_fk_prji_prjv REFERENCES vyrt_project_vers, parent_id BIGINT CONSTRAINT vyrc_fk_prji_prnt REFERENCES vyrt_project_info, info_type VARCHAR(20) NOT NULL, value_text VARCHAR(4000) );"
    "CREATE SEQUENCE vyrs_project_info;"
    "CREATE INDEX vyri_project_info_1 ON vyrt_project_info (project_id, project_ver_id, id);"
    "CREATE TABLE vyrt_series ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_sers PRIMARY KEY, export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_sers_expsp REFERENCES vyrt_export_specs, name VARCHAR(750) NOT NULL, CONSTRAINT vyrc_uk_sers_name UNIQUE (export_spec_id, name) );"
    "CREATE SEQUENCE vyrs_series;"
    "CREATE TABLE vyrt_stat_types ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_stat PRIMARY KEY, ruleset_ver_id BIGINT NOT NULL CONSTRAINT vyrc_fk_stat_rulev REFERENCES vyrt_ruleset_vers, name VARCHAR(750) NOT NULL, CONSTRAINT vyrc_uk_stat_name UNIQUE (ruleset_ver_id, name) );"
    "CREATE SEQUENCE vyrs_stat_types;"
    "CREATE TABLE vyrt_classes ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_clss PRIMARY KEY, ruleset_ver_id BIGINT NOT NULL CONSTRAINT vyrc_fk_clss_rulev REFERENCES vyrt_ruleset_vers, name VARCHAR(750) NOT NULL, CONSTRAINT vyrc_uk_clss_name UNIQUE (ruleset_ver_id, name) );"
    "CREATE SEQUENCE vyrs_classes;"
    "CREATE TABLE vyrt_obj_levels ( id BIGINT IDENTITY CONSTRAINT vyrc_pk_objl PRIMARY KEY, ruleset_ver_id BIGINT NOT NULL CONSTRAINT vyrc_fk_objl_rulev REFERENCES vyrt_ruleset_vers, name VARCHAR(750) NOT NULL, CONSTRAINT vyrc_uk_objl_name UNIQUE (ruleset_ver_id, name) );"
    "CREATE SEQUENCE vyrs_obj_levels;"
    "CREATE TABLE vyrt_image_objs ( export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_imgo_expsp REFERENCES vyrt_export_specs, id INT NOT NULL, series_id BIGINT CONSTRAINT vyrc_fk_imgo_sers REFERENCES vyrt_series, level_id BIGINT CONSTRAINT vyrc_fk_imgo_level REFERENCES vyrt_obj_levels, inner_x INT, inner_y INT, class_id BIGINT CONSTRAINT vyrc_fk_imgo_class REFERENCES vyrt_classes, CONSTRAINT vyrc_pk_imgo PRIMARY KEY (export_spec_id, id) );"
    "CREATE TABLE vyrt_stat_data_real ( export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_datr_expsp REFERENCES vyrt_export_specs, img_obj_id INT, stat_type_id BIGINT NOT NULL CONSTRAINT vyrc_fk_datr_statt REFERENCES vyrt_stat_types, value_real DOUBLE, CONSTRAINT vyrc_fk_datr_imgo FOREIGN KEY (export_spec_id, img_obj_id) REFERENCES vyrt_image_objs (export_spec_id, id) );"
    "CREATE INDEX vyri_stat_data_real_1 ON vyrt_stat_data_real (export_spec_id, img_obj_id);"
    "CREATE TABLE vyrt_stat_data_text ( export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_datt_expsp REFERENCES vyrt_export_specs, img_obj_id INT, stat_type_id BIGINT NOT NULL CONSTRAINT vyrc_fk_datt_statt REFERENCES vyrt_stat_types, value_text VARCHAR(4000), CONSTRAINT vyrc_fk_datt_imgo FOREIGN KEY (export_spec_id, img_obj_id) REFERENCES vyrt_image_objs (export_spec_id, id) );"
    "CREATE INDEX vyri_stat_data_text_1 ON vyrt_stat_data_text (export_spec_id, img_obj_id);"
    "CREATE TABLE vyrt_export_sets ( set_id BIGINT NOT NULL CONSTRAINT vyrc_fk_expst_spc1 REFERENCES vyrt_export_specs, export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_expst_spc2 REFERENCES vyrt_export_specs );"
    "CREATE INDEX vyri_export_sets_1 ON vyrt_export_sets (set_id, export_spec_id);"
    "CREATE TABLE vyrt_auto_projects ( export_spec_id BIGINT NOT NULL CONSTRAINT vyrc_fk_aprj_expsp REFERENCES vyrt_export_specs, project_id BIGINT NOT NULL CONSTRAINT vyrc_fk_aprj_prj REFERENCES vyrt_projects );"
    "CREATE INDEX vyri_auto_projects_1 ON vyrt_auto_projects (export_spec_id, project_id);"
    "CREATE TABLE vyrt_locks ( workspace_id BIGINT CONSTRAINT vyrc_fk_lock_wksp REFERENCES vyrt_workspaces, project_id BIGINT CONSTRAINT vyrc_fk_lock_prj REFERENCES vyrt_projects, type CHAR(4), user_name VARCHAR(32) NOT NULL, host_name VARCHAR(100) NOT NULL, process_id INT NOT NULL );"
    "CREATE TABLE vyrt_bit ( b INT NOT NULL );"
    "INSERT INTO vyrt_bit VALUES (0);"
    "INSERT INTO vyrt_bit VALUES (1);"
    "INSERT INTO vyrt_version (type) VALUES ('schema');";

// Views in creation order.
const char kViews[] =
    "CREATE VIEW vyrv_workspaces AS SELECT w.id AS id , w.access_ctrl_id AS access_ctrl_id , w.guid_str AS guid_str , w.name AS name , (SELECT value_text FROM vyrt_workspace_info WHERE workspace_id = w.id AND info_type = 'output_root' ) AS output_root , (SELECT value_text FROM vyrt_workspace_info WHERE workspace_id = w.id AND info_type = 'description' ) AS description , (SELECT value_text FROM vyrt_workspace_info WHERE workspace_id = w.id AND info_type = 'status_label' ) AS status_label , (SELECT value_text FROM vyrt_workspace_info WHERE workspace_id = w.id AND info_type = 'comments' ) AS comments , (SELECT value_text FROM vyrt_workspace_info WHERE workspace_id = w.id AND info_type = 'keywords' ) AS keywords , (SELECT COUNT(*) FROM vyrt_operations WHERE workspace_id = w.id ) AS oper_count , (SELECT date_time FROM vyrt_operations WHERE id = (SELECT MIN(id) FROM vyrt_operations WHERE workspace_id = w.id) ) AS first_date_time , (SELECT user_name FROM vyrt_operations WHERE id = (SELECT MIN(id) FROM vyrt_operations WHERE workspace_id = w.id) ) AS first_user_name , (SELECT date_time FROM vyrt_operations WHERE id = (SELECT MAX(id) FROM vyrt_operations WHERE workspace_id = w.id) ) AS last_date_time , (SELECT user_name FROM vyrt_operations WHERE id = (SELECT MAX(id) FROM vyrt_operations WHERE workspace_id = w.id) ) AS last_user_name FROM vyrt_workspaces w WHERE name IS NOT NULL;"
    "CREATE VIEW vyrv_proj_scene_wksp AS SELECT p.id AS id , p.parent_id AS parent_id , p.folder_id AS folder_id , p.sub_type AS sub_type , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , s.name AS name , s.scale AS scale , v.status AS status , v.version AS version , p.workspace_id AS workspace_id , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id IS NULL AND i.info_type = 'description' ) AS description , w.access_ctrl_id AS access_ctrl_id , w.name AS workspace_name FROM vyrt_projects p, vyrt_project_vers v, vyrt_workspaces w, vyrt_scenes s WHERE v.id = p.curr_ver_id AND w.id = p.workspace_id AND s.id = v.scene_id;"
    "CREATE VIEW vyrv_proj_proj_vers AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.guid_str AS guid_str , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , v.status AS status , v.version AS version , (SELECT guid_str FROM vyrt_workspaces WHERE id = p.workspace_id ) AS workspace_guid_str FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = p.curr_ver_id;"
    "CREATE VIEW vyrv_proj_scenes AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.guid_str AS guid_str , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , v.status AS status , s.scale AS scale , (SELECT TO_NUMBER(value_text) FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = v.id AND i.info_type = 'elapsed_time' ) AS elapsed_time , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = v.id AND i.info_type = 'remarks' ) AS remarks FROM vyrt_projects p, vyrt_project_vers v, vyrt_scenes s WHERE v.id = p.curr_ver_id AND s.id = v.scene_id;"
    "CREATE VIEW vyrv_proj_scene_geo AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.full_name_path AS full_name_path , g.lower_left_x AS lower_left_x , g.lower_left_y AS lower_left_y FROM vyrt_projects p, vyrt_project_vers v, vyrt_scenes s, vyrt_geoinfos g WHERE v.id = p.curr_ver_id AND s.id = v.scene_id AND g.id = s.geo_info_id;"
    "CREATE VIEW vyrv_proj_tma_slide AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.guid_str AS guid_str , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , (SELECT TO_NUMBER(value_text) FROM vyrt_project_info i WHERE i.project_id = p.id AND i.info_type = 'tma_grid_layout_id' ) AS tma_grid_layout_id FROM vyrt_projects p;"
    "CREATE VIEW vyrv_proj_tma_core AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.guid_str AS guid_str , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = p.id AND i.info_type = 'tma_core_info' ) AS tma_core_info FROM vyrt_projects p;"
    "CREATE VIEW vyrv_proj_parent AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.folder_id AS folder_id , p.parent_id AS parent_id , p.sub_type AS sub_type , p.guid_str AS guid_str , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , pp.parent_id AS parent_parent_id , (SELECT s.scale FROM vyrt_scenes s, vyrt_project_vers v WHERE s.id = v.scene_id AND v.id = p.curr_ver_id ) AS scale FROM vyrt_projects p, vyrt_projects pp WHERE pp.id = p.parent_id;"
    "CREATE VIEW vyrv_proj_first_ver AS SELECT p.id AS id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , p.curr_ver_id AS current_ver_id , v.status AS status , v.version AS version , v1.id AS first_ver_id , (SELECT name FROM vyrt_scenes WHERE id = v.scene_id ) AS name , (SELECT name FROM vyrt_scenes WHERE id = v1.scene_id ) AS first_name FROM vyrt_projects p, vyrt_project_vers v, vyrt_project_vers v1 WHERE v.id = p.curr_ver_id AND v1.id = (SELECT MIN(id) FROM vyrt_project_vers WHERE project_id = p.id);"
    "CREATE VIEW vyrv_proj_last_ver AS SELECT p.id AS id , v.run_id AS run_id , (SELECT MAX(id) FROM vyrt_project_vers v1 WHERE v1.project_id = p.id AND v1.status NOT IN ('STARTING','WAITING','PROCESSING') AND NOT EXISTS (SELECT 1 FROM vyrt_runs WHERE id = v1.run_id AND workspace_id IS NULL) ) AS last_ver_id FROM vyrt_projects p, vyrt_project_vers v WHERE v.id = p.curr_ver_id;"
    "CREATE VIEW vyrv_proj_vers_ruleset AS SELECT v.id AS id , v.project_id AS project_id , v.version AS version , v.status AS status , v.run_id AS run_id , (SELECT name FROM vyrt_runs WHERE id = v.run_id AND workspace_id IS NOT NULL ) AS run_name , (SELECT name FROM vyrt_scenes WHERE id = v.scene_id ) AS name , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = v.project_id AND i.project_ver_id = v.id AND i.info_type = 'remarks' ) AS remarks , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = v.project_id AND i.project_ver_id = v.id AND i.info_type = 'ver_name' ) AS ver_name , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = v.project_id AND i.project_ver_id = v.id AND i.info_type = 'comments' ) AS comments , p.full_name_path AS full_name_path , p.parent_id AS parent_id , p.sub_type AS sub_type , o.date_time AS date_time , o.user_name AS user_name , o.oper_type AS oper_type , r.ruleset_id AS ruleset_id , (SELECT name FROM vyrt_rulesets WHERE id = r.ruleset_id ) AS ruleset_name , r.version AS ruleset_ver , r.hash_value AS ruleset_hash , p.workspace_id AS workspace_id , w.access_ctrl_id AS access_ctrl_id , w.name AS workspace_name FROM vyrt_project_vers v LEFT OUTER JOIN vyrt_ruleset_vers r ON r.id = v.ruleset_ver_id , vyrt_workspaces w, vyrt_projects p, vyrt_operations o WHERE w.id = p.workspace_id AND p.id = v.project_id AND o.id = v.oper_id AND v.version IS NOT NULL;"
    "CREATE VIEW vyrv_proj_vers_intrn AS SELECT v.id AS id , p.id AS project_id , p.workspace_id AS workspace_id , p.parent_id AS parent_id FROM vyrt_project_vers v, vyrt_projects p WHERE p.id = v.project_id;"
    "CREATE VIEW vyrv_proj_ver_curr_ver AS SELECT v.id AS id , v.run_id AS run_id , v.version AS version , v.status AS status , p.id AS project_id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , v1.version AS curr_version , v1.status AS curr_status , (SELECT filepath FROM vyrt_extrn_files WHERE id = v.file_id ) AS filepath FROM vyrt_project_vers v, vyrt_projects p, vyrt_project_vers v1 WHERE p.id = v.project_id AND v1.id = p.curr_ver_id;"
    "CREATE VIEW vyrv_stat_data_real AS SELECT d.export_spec_id AS export_spec_id , d.stat_type_id AS stat_type_id , d.img_obj_id AS img_obj_id , d.value_real AS value_real , (SELECT name FROM vyrt_stat_types WHERE id = d.stat_type_id ) AS stat_type_name , p.id AS project_id , p.parent_id AS parent_id , p.folder_id AS folder_id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , p.sub_type AS sub_type , p.curr_ver_id AS current_ver_id , (SELECT name FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS name , (SELECT scale FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS scale , (SELECT status FROM vyrt_project_vers WHERE id = p.curr_ver_id ) AS status , (SELECT TO_NUMBER(value_text) FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = p.curr_ver_id AND i.info_type = 'elapsed_time' ) AS elapsed_time , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = p.curr_ver_id AND i.info_type = 'remarks' ) AS remarks , (SELECT access_ctrl_id FROM vyrt_workspaces WHERE id = p.workspace_id ) AS access_ctrl_id , (SELECT name FROM vyrt_workspaces WHERE id = p.workspace_id ) AS workspace_name FROM vyrt_projects p, vyrt_stat_data_real d, vyrt_export_sets t WHERE d.export_spec_id = t.export_spec_id AND t.set_id = (SELECT export_spec_id FROM vyrt_project_vers WHERE id = p.curr_ver_id);"
    "CREATE VIEW vyrv_stat_data_text AS SELECT d.export_spec_id AS export_spec_id , d.stat_type_id AS stat_type_id , d.img_obj_id AS img_obj_id , d.value_text AS value_text , (SELECT name FROM vyrt_stat_types WHERE id = d.stat_type_id ) AS stat_type_name , p.id AS project_id , p.parent_id AS parent_id , p.folder_id AS folder_id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , p.sub_type AS sub_type , p.curr_ver_id AS current_ver_id , (SELECT name FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS name , (SELECT scale FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS scale , (SELECT status FROM vyrt_project_vers WHERE id = p.curr_ver_id ) AS status , (SELECT TO_NUMBER(value_text) FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = p.curr_ver_id AND i.info_type = 'elapsed_time' ) AS elapsed_time , (SELECT value_text FROM vyrt_project_info i WHERE i.project_id = p.id AND i.project_ver_id = p.curr_ver_id AND i.info_type = 'remarks' ) AS remarks , (SELECT access_ctrl_id FROM vyrt_workspaces WHERE id = p.workspace_id ) AS access_ctrl_id , (SELECT name FROM vyrt_workspaces WHERE id = p.workspace_id ) AS workspace_name FROM vyrt_projects p, vyrt_stat_data_text d, vyrt_export_sets t WHERE d.export_spec_id = t.export_spec_id AND t.set_id = (SELECT export_spec_id FROM vyrt_project_vers WHERE id = p.curr_ver_id);"
    "CREATE VIEW vyrv_stat_data_union AS SELECT export_spec_id, stat_type_id, img_obj_id, value_real, '' AS value_text, stat_type_name, project_id, parent_id, folder_id, workspace_id, full_name_path, sub_type, current_ver_id, name, scale, status, elapsed_time, remarks, access_ctrl_id, workspace_name FROM vyrv_stat_data_real UNION ALL SELECT export_spec_id, stat_type_id, img_obj_id, TO_NUMBER(NULL) AS value_real, value_text, stat_type_name, project_id, parent_id, folder_id, workspace_id, full_name_path, sub_type, current_ver_id, name, scale, status, elapsed_time, remarks, access_ctrl_id, workspace_name FROM vyrv_stat_data_text;"
    "CREATE VIEW vyrv_proj_meta AS SELECT n.value_text AS md_name , v.value_text AS md_value , p.id AS project_id , p.parent_id AS parent_id , p.folder_id AS folder_id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , p.sub_type AS sub_type , p.curr_ver_id AS current_ver_id , (SELECT name FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS name , (SELECT scale FROM vyrt_scenes WHERE id = (SELECT scene_id FROM vyrt_project_vers WHERE id = p.curr_ver_id) ) AS scale , (SELECT status FROM vyrt_project_vers WHERE id = p.curr_ver_id ) AS status , (SELECT access_ctrl_id FROM vyrt_workspaces WHERE id = p.workspace_id ) AS access_ctrl_id , (SELECT name FROM vyrt_workspaces WHERE id = p.workspace_id ) AS workspace_name FROM vyrt_projects p, vyrt_project_info n, vyrt_project_info v WHERE p.workspace_id IS NOT NULL AND n.project_id = p.id AND n.project_ver_id IS NULL AND n.info_type = 'md_name' AND v.project_id = p.id AND v.project_ver_id IS NULL AND v.info_type = 'md_value' AND v.parent_id = n.id;"
    "CREATE VIEW vyrv_proj_data_real AS SELECT * FROM vyrv_stat_data_real WHERE img_obj_id IS NULL;"
    "CREATE VIEW vyrv_proj_data_text AS SELECT * FROM vyrv_stat_data_text WHERE img_obj_id IS NULL;"
    "CREATE VIEW vyrv_proj_data_union AS SELECT * FROM vyrv_stat_data_union WHERE img_obj_id IS NULL;"
    "CREATE VIEW vyrv_proj_data_meta AS SELECT stat_type_id, value_real, stat_type_name, '' AS md_name, '' AS md_value, project_id, parent_id, folder_id, workspace_id, full_name_path, sub_type, current_ver_id, name, scale, status, access_ctrl_id, workspace_name FROM vyrv_proj_data_real UNION ALL SELECT TO_NUMBER(NULL) AS stat_type_id, TO_NUMBER(NULL) AS value_real, '' AS stat_type_name, md_name, md_value, project_id, parent_id, folder_id, workspace_id, full_name_path, sub_type, current_ver_id, name, scale, status, access_ctrl_id, workspace_name FROM vyrv_proj_meta;"
    "CREATE VIEW vyrv_iobj_data_real AS SELECT s.* , o.id AS obj_id , o.inner_x AS obj_inner_x , o.inner_y AS obj_inner_y , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name , (SELECT name FROM vyrt_obj_levels WHERE id = o.level_id ) AS obj_level_name , (SELECT name FROM vyrt_classes WHERE id = o.class_id ) AS class_name FROM vyrv_stat_data_real s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND NULLIF(o.level_id,0) IS NOT NULL;"
    "CREATE VIEW vyrv_iobj_data_text AS SELECT s.* , o.id AS obj_id , o.inner_x AS obj_inner_x , o.inner_y AS obj_inner_y , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name , (SELECT name FROM vyrt_obj_levels WHERE id = o.level_id ) AS obj_level_name , (SELECT name FROM vyrt_classes WHERE id = o.class_id ) AS class_name FROM vyrv_stat_data_text s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND NULLIF(o.level_id,0) IS NOT NULL;"
    "CREATE VIEW vyrv_iobj_data_union AS SELECT s.* , o.id AS obj_id , o.inner_x AS obj_inner_x , o.inner_y AS obj_inner_y , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name , (SELECT name FROM vyrt_obj_levels WHERE id = o.level_id ) AS obj_level_name , (SELECT name FROM vyrt_classes WHERE id = o.class_id ) AS class_name FROM vyrv_stat_data_union s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND NULLIF(o.level_id,0) IS NOT NULL;"
    "CREATE VIEW vyrv_sers_data_real AS SELECT s.* , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name FROM vyrv_stat_data_real s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND o.series_id IS NOT NULL AND NULLIF(o.level_id,0) IS NULL;"
    "CREATE VIEW vyrv_sers_data_text AS SELECT s.* , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name FROM vyrv_stat_data_text s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND o.series_id IS NOT NULL AND NULLIF(o.level_id,0) IS NULL;"
    "CREATE VIEW vyrv_sers_data_union AS SELECT s.* , o.series_id AS series_id , (SELECT name FROM vyrt_series WHERE id = o.series_id ) AS series_name FROM vyrv_stat_data_union s, vyrt_image_objs o WHERE o.export_spec_id = s.export_spec_id AND o.id = s.img_obj_id AND o.series_id IS NOT NULL AND NULLIF(o.level_id,0) IS NULL;"
    "CREATE VIEW vyrv_run_ruleset_oper AS SELECT j.id AS id , j.name AS name , (SELECT value_text FROM vyrt_run_info WHERE run_id = j.id AND info_type = 'description' ) AS description , j.workspace_id AS workspace_id , r.id AS ruleset_id , r.name AS ruleset_name , v.version AS ruleset_ver , o.date_time AS date_time , o.user_name AS user_name , o.oper_type AS oper_type FROM vyrt_runs j, vyrt_rulesets r, vyrt_ruleset_vers v, vyrt_operations o WHERE v.id = j.ruleset_ver_id AND r.id = v.ruleset_id AND o.id = j.oper_id;"
    "CREATE VIEW vyrv_rulesets AS SELECT r.id AS id , r.access_ctrl_id AS access_ctrl_id , r.name AS name , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id IS NULL AND info_type = 'description' ) AS description , (SELECT version FROM vyrt_ruleset_vers WHERE id = (SELECT MAX(id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) ) AS curr_version , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id = (SELECT MAX(id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) AND info_type = 'status_label' ) AS status_label , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id IS NULL AND info_type = 'keywords' ) AS keywords , (SELECT date_time FROM vyrt_operations WHERE id = (SELECT MIN(oper_id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) ) AS first_date_time , (SELECT user_name FROM vyrt_operations WHERE id = (SELECT MIN(oper_id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) ) AS first_user_name , (SELECT date_time FROM vyrt_operations WHERE id = (SELECT MAX(oper_id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) ) AS last_date_time , (SELECT user_name FROM vyrt_operations WHERE id = (SELECT MAX(oper_id) FROM vyrt_ruleset_vers WHERE ruleset_id = r.id) ) AS last_user_name FROM vyrt_rulesets r WHERE r.name IS NOT NULL;"
    "CREATE VIEW vyrv_ruleset_vers_oper AS SELECT v.id AS id , v.version AS version , v.hash_value AS ruleset_hash , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id = v.id AND info_type = 'status_label' ) AS status_label , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id = v.id AND info_type = 'comments' ) AS comments , (SELECT filepath FROM vyrt_extrn_files WHERE id = v.file_id ) AS filepath , r.id AS ruleset_id , r.access_ctrl_id AS access_ctrl_id , r.name AS name , o.date_time AS date_time , o.user_name AS user_name , o.oper_type AS oper_type FROM vyrt_rulesets r, vyrt_ruleset_vers v, vyrt_operations o WHERE r.id = v.ruleset_id AND o.id = v.oper_id AND r.name IS NOT NULL;"
    "CREATE VIEW vyrv_ruleset_vers_intrn AS SELECT v.id AS id , v.version AS version , r.id AS ruleset_id , r.name AS name , (SELECT filepath FROM vyrt_extrn_files WHERE id = v.file_id ) AS filepath , (SELECT value_text FROM vyrt_ruleset_info WHERE ruleset_id = r.id AND ruleset_ver_id = v.id AND info_type = 'file_modify_time' ) AS file_modify_time FROM vyrt_rulesets r, vyrt_ruleset_vers v WHERE r.id = v.ruleset_id;"
    "CREATE VIEW vyrv_export_proj_vers AS SELECT e.name AS item_name , e.type AS item_type , e.driver_id AS driver_id , e.loaded AS loaded , f.filepath AS filepath , v.project_id AS project_id , v.run_id AS run_id , p.workspace_id AS workspace_id , p.full_name_path AS full_name_path , (SELECT version FROM vyrt_project_vers WHERE id = p.curr_ver_id ) AS curr_version FROM vyrt_projects p, vyrt_project_vers v, vyrt_export_items e, vyrt_extrn_files f WHERE e.export_spec_id = v.export_spec_id AND p.id = v.project_id AND f.id = e.file_id;";

bool IsSpaceOrParen(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')'; }

} // namespace

const char* StoreSQL::GetTablesScript() { return kTables; }
const char* StoreSQL::GetViewsScript() { return kViews; }

void StoreSQL::AddUpgradeStmts(DString& script, int version) {
  if (version < 1069) script += "ALTER TABLE vyrt_export_items ADD loaded CHAR(1);";
  if (version < 1071) {
    script += "ALTER TABLE vyrt_thm_layers ADD no_data_apply CHAR(4);";
    script += "ALTER TABLE vyrt_thm_layers ADD no_data_value DOUBLE;";
    script += "ALTER TABLE vyrt_workspace_info ADD value_clob CLOB;";
  }
  if (version < 1108) {
    script += "ALTER TABLE vyrt_scenes ADD multi_scn_flag CHAR(1);";
    script += "ALTER TABLE vyrt_scenes ADD parent_id BIGINT CONSTRAINT vyrc_fk_scn_scn REFERENCES vyrt_scenes;";
  }
  if (version < 1110) script += "ALTER TABLE vyrt_folders ADD params_xml VARCHAR(4000);";
  if (version < 1115) script += "ALTER TABLE vyrt_image_objs MODIFY COLUMN level_id BIGINT NULL;";
  if (version < 1118) {
    script += "CREATE TABLE vyrt_series (\n"
              "\tid\t\tBIGINT IDENTITY CONSTRAINT vyrc_pk_sers PRIMARY KEY,\n"
              "\texport_spec_id\tBIGINT NOT NULL CONSTRAINT vyrc_fk_sers_expsp REFERENCES vyrt_export_specs,\n"
              "\tname\t\tVARCHAR(750) NOT NULL,\n"
              "\tCONSTRAINT vyrc_uk_sers_name UNIQUE (export_spec_id, name)\n"
              ");CREATE SEQUENCE vyrs_series;";
    script += "ALTER TABLE vyrt_image_objs ADD\tseries_id\tBIGINT CONSTRAINT vyrc_fk_imgo_sers REFERENCES vyrt_series;";
  }
  if (version < 1119)
    script += "CREATE TABLE vyrt_locks (\n"
              "\tworkspace_id\tBIGINT CONSTRAINT vyrc_fk_lock_wksp REFERENCES vyrt_workspaces,\n"
              "\tproject_id\tBIGINT CONSTRAINT vyrc_fk_lock_prj REFERENCES vyrt_projects,\n"
              "\ttype\t\tCHAR(4),\n"
              "\tuser_name\tVARCHAR(32) NOT NULL,\n"
              "\thost_name\tVARCHAR(100) NOT NULL,\n"
              "\tprocess_id\tINT NOT NULL\n"
              ");";
  if (version < 1130) {
    script += "CREATE TABLE vyrt_runs (\n"
              "\tid\t\tBIGINT IDENTITY CONSTRAINT vyrc_pk_run PRIMARY KEY,\n"
              "\tworkspace_id\tBIGINT CONSTRAINT vyrc_fk_run_wksp REFERENCES vyrt_workspaces,\n"
              "\toper_id\t\tBIGINT NOT NULL CONSTRAINT vyrc_fk_run_oper REFERENCES vyrt_operations,\n"
              "\truleset_ver_id\tBIGINT NOT NULL CONSTRAINT vyrc_fk_run_rulev REFERENCES vyrt_ruleset_vers,\n"
              "\tname\t\tVARCHAR(750)\n"
              ");CREATE SEQUENCE vyrs_runs;CREATE UNIQUE INDEX vyri_runs_1 ON vyrt_runs (workspace_id, name);";
    script += "CREATE TABLE vyrt_run_info (\n"
              "\tid\t\tBIGINT IDENTITY CONSTRAINT vyrc_pk_runi PRIMARY KEY,\n"
              "\trun_id\t\tBIGINT NOT NULL CONSTRAINT vyrc_fk_runi_run REFERENCES vyrt_runs,\n"
              "\tparent_id\tBIGINT CONSTRAINT vyrc_fk_runi_prnt REFERENCES vyrt_run_info,\n"
              "\tinfo_type\tVARCHAR(20) NOT NULL,\n"
              "\tvalue_text\tVARCHAR(4000)\n"
              ");CREATE SEQUENCE vyrs_run_info;CREATE INDEX vyri_run_info_1 ON vyrt_run_info (run_id, id);";
    script += "ALTER TABLE vyrt_project_vers ADD\trun_id\tBIGINT CONSTRAINT vyrc_fk_prjv_run REFERENCES vyrt_runs;";
  }
}

bool StoreSQL::CheckSchema() {
  DSqlStmtHldr hldr(pStmt);
  int version = 0;
  if (hldr.Prepare("SELECT version FROM vyrt_version WHERE type = 'schema'", false) && hldr.Execute()) {
    while (hldr.FetchRow()) version = static_cast<int>(std::lround(hldr.NextDbl(0.0) * 1000.0));
  }
  if (version >= kSchemaVersion) {
    pStmt->Commit(); // ends the reading transaction
    if (version / 1000 == 1) return true;
    pStmt->SetErrorMsg("Detected newer database schema version (%d) then expected (%d)", version, kSchemaVersion);
    return false;
  }
  DString script;
  if (version < 1) {
    script = kTables;
    pStmt->ClearError(); // the query of an empty store failed
  } else {
    AddUpgradeStmts(script, version);
  }
  script += kViews;
  pStmt->Translate(script);

  // Every statement and the version update run in one transaction; any failure rolls all back.
  bool failed = false;
  const char* p = script.GetStr();
  while (!failed && *p) {
    const char* end = std::strchr(p, ';');
    DString stmt;
    stmt.SetString(p, end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p)));
    p = end ? end + 1 : p + std::strlen(p);
    const char* s = stmt.GetStr();
    while (*s && IsSpaceOrParen(*s)) ++s;
    if (!*s) continue;
    if (!pStmt->HasSequences() && std::strstr(s, "CREATE SEQUENCE ")) continue;
    char view[101];
    if (std::sscanf(s, "CREATE VIEW %100s", view) == 1) {
      pStmt->Execute(DString("DROP VIEW ") + view);
      pStmt->ClearError();
    }
    if (!pStmt->Execute(s)) failed = true;
  }
  if (!failed) {
    hldr.Prepare("UPDATE vyrt_version SET version = ? WHERE type = 'schema'", false);
    double current = kSchemaVersion / 1000.0;
    pStmt->BindParamDbl(1, &current);
    failed = !hldr.Execute() || pStmt->GetChangeCount() != 1;
    if (failed && !pStmt->IsError()) pStmt->SetErrorMsg("The schema version of the store could not be recorded");
  }
  if (failed) {
    pStmt->Rollback();
    return false;
  }
  return pStmt->Commit();
}
