; A data statement of no bytes stores nothing: the image stays 1 KB
        NOP
        ORG     500h
        DB      ""
