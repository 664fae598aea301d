; an include name longer than a field: the whole name is the file, never its first 30
 NOP
 INCLUDE a_very_long_include_file_name_defs.inc
 NOP
