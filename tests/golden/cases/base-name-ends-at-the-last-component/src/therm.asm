; the base name of ./src/therm is ./SRC/THERM
        NOP
