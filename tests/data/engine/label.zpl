^XA
[VLANG=sv['PRICE','Pris']]
[IF name=$qty op=greater value=0 mode=num]
^FO50,50^FD$item^FS
^FO50,100^FD['Price':PRICE] [$price:N8.2]^FS
[ENDIF]
^FO50,150^FD[$vsys.usedrecords]/[$usedrecords]^FS
^XZ
