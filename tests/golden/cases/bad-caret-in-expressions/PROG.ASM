A^B NOP
 JMP A^B
 MOV A,#^!
Z^ MOV A,#^"
 JMP Z^
