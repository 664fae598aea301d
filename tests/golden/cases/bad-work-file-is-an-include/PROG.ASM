; the source includes the file that -w names
 NOP
 INCLUDE I.INC
