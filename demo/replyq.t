>NEW
>TYPE X
>NAME replyq
>ALIAS replyq
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Reply queue
>RECORD replyq FIELDS 4 LABELS 53
WID            1 C   50 t 0 "Workstation id"
ID             2 C   50 t 0 "Reply id"
TIME_START     3 C   12 t 0 "Expected from"
TIME_STOP      4 C   12 t 0 "Expected until"
>END
