>NEW
>TYPE X
>NAME vxpodma
>ALIAS vxpodma
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Reply directories
>RECORD vxpodma FIELDS 3 LABELS 49
ID             1 C   50 t 0 "Workstation id"
REPLYDIR       2 C  255 t 0 "Reply directory"
REPLYFILEP     3 C  255 t 0 "File-name pattern"
>END
