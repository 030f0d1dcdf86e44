>NEW
$ customers a form reads from
>TYPE X
>ID 7
>VERSION 2.09
>DATE 2026-12-01
>BY forms
>RECORD cust FIELDS 2 LABELS 20
# name   idno type len spec1 x label
NAME      1 C 20   -  - Name
CITY      2 C 12   -  - City
>END
