>NEW
>TYPE X
>NAME tovsetup
>ALIAS tovsetup
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Standard connection
>RECORD tovsetup FIELDS 10 LABELS 120
IMPID          1 C   20 t 0 "Upload mode"
IMPFLAGS       2 C   20 t 0 "Upload flags"
URLSITE        3 C  100 t 0 "Server"
URLPATH        4 C  100 t 0 "Handler path"
COMPANYID      5 C   20 t 0 "Company"
LOGIN          6 C   50 t 0 "Login"
PASSWORD       7 C  200 t 0 "Password"
PARAMETERS     8 C  200 t 0 "Parameters"
TESTPAR        9 C  200 t 0 "Test parameters"
EMAIL         10 C  100 t 0 "E-mail"
>END
