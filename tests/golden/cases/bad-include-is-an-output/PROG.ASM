; the run's own outputs are never read as include files
 INCLUDE prog.tmp
 INCLUDE PROG.ERR
 NOP
