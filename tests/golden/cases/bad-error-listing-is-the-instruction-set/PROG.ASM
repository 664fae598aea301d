 NOP
 BAD
