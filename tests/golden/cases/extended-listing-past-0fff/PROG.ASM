; under --extended the listing shows 1000 for what lies past 0FFF
        ORG     0FFE
        NOP
LAST    NOP
PAST                    ; a label alone: the next byte's location
        NOP             ; does not fit
        DB      1,2     ; nor does this
