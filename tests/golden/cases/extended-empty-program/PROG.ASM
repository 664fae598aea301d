; no code: the object file holds the end record alone
