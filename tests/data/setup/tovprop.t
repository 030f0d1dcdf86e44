>NEW
>TYPE X
>NAME tovprop
>ALIAS tovprop
>VERSION 2.09
>BY Brindlemarch
>COMMENT
Properties
>RECORD tovprop FIELDS 3 LABELS 29
PROXYUSE       1 N    1 t 0 "Use proxy"
PROXYURL       2 C  255 t 0 "Proxy"
PROXYBYPASS    3 C  255 t 0 "Proxy bypass"
>END
