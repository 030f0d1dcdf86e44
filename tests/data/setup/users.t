>NEW
>TYPE X
>NAME users
>ALIAS users
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Users
>RECORD users FIELDS 14 LABELS 149
ID             1 C   50 t 0 "User id"
WORKST         2 C   20 t 0 "Workstation"
INFO           3 C   40 t 0 "Description"
USE            4 N    1 t 0 "Own connection"
URLSITE        5 C  100 t 0 "Server"
URLPATH        6 C  100 t 0 "Handler path"
IMPID          7 C   20 t 0 "Upload mode"
COMPANYID      8 C   20 t 0 "Company"
LOGIN          9 C   50 t 0 "Login"
PASSWORD      10 C  200 t 0 "Password"
EMAIL         11 C  100 t 0 "E-mail"
PARAMETERS    12 C  200 t 0 "Parameters"
TESTPAR       13 C  200 t 0 "Test parameters"
IMPFLAGS      14 C   20 t 0 "Upload flags"
>END
