>NEW
>TYPE X
>NAME printer
>ALIAS printer
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Printers
>RECORD printer FIELDS 17 LABELS 144
NAME           1 C   20 t 0 "Name"
TEXT           2 C   40 t 0 "Description"
TYPE           3 N    1 t 0 "Language"
PRTYPE         4 N    1 t 0 "Kind"
PASSTHRU       5 N    1 t 0 "Pass-through"
FILTER         6 N    1 t 0 "Filter"
FILTERTYPE     7 N    1 t 0 "Filter type"
DEVICE         8 C   80 t 0 "Device"
DRIVER         9 C   80 t 0 "Driver"
PORT          10 C   80 t 0 "Port"
UNIT          11 C   80 t 0 "Unit"
FONT          12 C   20 t 0 "Font"
INIT          13 C  100 t 0 "Init codes"
EXIT          14 C  100 t 0 "Exit codes"
FILEMODE      15 N    1 t 0 "File mode"
FORMFEED      16 N    1 t 0 "Form feed"
LINEFEED      17 N    1 t 0 "Line feed"
>END
