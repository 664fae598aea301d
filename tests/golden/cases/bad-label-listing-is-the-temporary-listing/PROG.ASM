; the label listing may not take the temporary listing's file
START NOP
 JMP START
