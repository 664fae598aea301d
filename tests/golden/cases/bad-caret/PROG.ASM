A^B NOP ; a ^ in a comment ^!
 JNZ ^!
 JNZ ^~
 JNZ ^
Z^ NOP
 NOP ;^
