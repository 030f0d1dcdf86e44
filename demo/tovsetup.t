>NEW
>TYPE X
>NAME tovsetup
>ALIAS tovsetup
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Server connection
>RECORD tovsetup FIELDS 10 LABELS 102
URLSITE        1 C  100 t 0 "Server"
URLPATH        2 C  100 t 0 "Handler path"
IMPID          3 C   20 t 0 "Upload mode"
COMPANYID      4 C   20 t 0 "Company"
LOGIN          5 C   50 t 0 "Login"
PASSWORD       6 C  200 t 0 "Password"
EMAIL          7 C  100 t 0 "E-mail"
PARAMETERS     8 C  200 t 0 "Parameters"
TESTPAR        9 C  200 t 0 "Test parameters"
IMPFLAGS      10 C   20 t 0 "Upload flags"
>END
