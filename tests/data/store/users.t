>NEW
$ users of the installation
>TYPE T
>ID 3
>VERSION 2.09
>DATE 2026-12-01
>BY admin
>COMMENT
  The user table: one record per user,
  the record with an empty ID is the default user.
>RECORD users FIELDS 5 LABELS 60
# name   idno type len spec1 x label
ID        1 C 8    -  - User id
WORKST    2 C 8    -  - Workstation
INFO      3 C 20   -  - "Info  text"
USE       4 L 1    b  - Own connection
COUNT     5 N 5    i  - Count
>END
