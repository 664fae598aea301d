; without a data entry in the set, DB is no statement of its own
START   NOP
        DB      01,"a b"
TABLE   DB      02
        DB
