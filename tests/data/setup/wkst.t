>NEW
>TYPE X
>NAME wkst
>ALIAS wkst
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Workstations
>RECORD wkst FIELDS 22 LABELS 232
ID             1 C   50 t 0 "Workstation id"
INFO           2 C   40 t 0 "Description"
OT1            3 C    1 t 0 "Output type 1"
PR1            4 C   20 t 0 "Printer 1"
PP1            5 C   20 t 0 "Paper 1"
TG1            6 C   40 t 0 "Target 1"
OT2            7 C    1 t 0 "Output type 2"
PR2            8 C   20 t 0 "Printer 2"
PP2            9 C   20 t 0 "Paper 2"
TG2           10 C   40 t 0 "Target 2"
OT3           11 C    1 t 0 "Output type 3"
PR3           12 C   20 t 0 "Printer 3"
PP3           13 C   20 t 0 "Paper 3"
TG3           14 C   40 t 0 "Target 3"
OT4           15 C    1 t 0 "Output type 4"
PR4           16 C   20 t 0 "Printer 4"
PP4           17 C   20 t 0 "Paper 4"
TG4           18 C   40 t 0 "Target 4"
OT5           19 C    1 t 0 "Output type 5"
PR5           20 C   20 t 0 "Printer 5"
PP5           21 C   20 t 0 "Paper 5"
TG5           22 C   40 t 0 "Target 5"
>END
