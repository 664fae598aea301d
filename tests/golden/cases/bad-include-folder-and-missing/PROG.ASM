 NOP
 INCLUDE subdir
 INCLUDE missing.inc
 INCLUDE nofolder\x.inc
 INCLUDE
 RET
