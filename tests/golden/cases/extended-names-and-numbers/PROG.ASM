; Names and numbers of the extended language
Start_Of_Code:                          ; a label alone takes the next byte's place
        mov     a, #Table_End_Of_A_Very_Long_Name_2 - Table
        mov     r1, #LP                 ; LP and X1 are names; AB is the byte AB
        mov     r2, #X1
        mov     r3, #AB
        mov     r4, #0x1F               ; the hex forms
        mov     r5, #$1F
        mov     r6, #1Fh
        mov     r7, #0FFh
        add     a, #0b1010              ; binary
        add     a, #%0101
        add     a, #'A'                 ; a character's code
        add     a, #''''
        add     a, #10                  ; bare: the radix, 16 to begin with
        RADIX   10
        add     a, #10                  ; now decimal
        add     a, #00110000b           ; and a suffix b is binary
        add     a, #0x10                ; 0x and 0b win over the radix
        RADIX   16
        add     a, #10
        INCLUDE "defs.inc"              ; a name in quotes
lp      equ     3
x1      equ     4
Table:
        db      1, 2, 3
Table_End_Of_A_Very_Long_Name_1         ; 30 characters count: it is ..._2
        jmp     start_of_code           ; names are the same in any case
