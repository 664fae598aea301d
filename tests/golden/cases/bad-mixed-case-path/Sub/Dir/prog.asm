 NOP
 INCLUDE sub\dir\Inc.inc
