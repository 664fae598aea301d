; the source includes the file that -e names, in another case
 NOP
 INCLUDE I.INC
