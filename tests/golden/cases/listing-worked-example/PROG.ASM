; Sample
CONST MAX 1F ; limit
ORG 10
INCLUDE defs.inc
NOP
JNZ NOWHERE
