>NEW
>TYPE X
>NAME paper
>ALIAS paper
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Papers
>RECORD paper FIELDS 22 LABELS 229
NAME           1 C   20 t 0 "Name"
TEXT           2 C   40 t 0 "Description"
TYPE           3 C    1 t 0 "Type"
PRINTER        4 C   20 t 0 "Printer"
FONT           5 C   20 t 0 "Font"
FIXWIDTH       6 N    1 t 0 "Fixed width"
FIXHEIGHT      7 N    1 t 0 "Fixed height"
PRMODE         8 N    1 t 0 "Print mode"
MM             9 N    1 t 0 "Millimetres"
COLS          10 N    5 t 0 "Width"
ROWS          11 N    5 t 0 "Height"
ORIENT        12 N    1 t 0 "Orientation"
TMARG         13 N    4 t 0 "Top margin"
LMARG         14 N    4 t 0 "Left margin"
RMARG         15 N    4 t 0 "Right margin"
BMARG         16 N    4 t 0 "Bottom margin"
HORZNOS       17 N    3 t 0 "Labels across"
HORZCOLS      18 N    5 t 0 "Label width"
VERTNOS       19 N    3 t 0 "Labels down"
VERTROWS      20 N    5 t 0 "Label height"
MSGAREA       21 N    1 t 0 "Message area"
OFFSET        22 N    4 t 0 "Offset"
>END
