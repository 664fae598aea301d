; A 2 KB image for an 8749H: its last byte stored, FF where nothing was put
        ORG     5
TABLE   DB      1,2,3,4,5,6,7,8,9,0A,0B,0C,0D,0E,0F,10,11,12,13,14
        ORG     0400h
        JMP     TABLE
        ORG     07FFh
        DB      0FFh
