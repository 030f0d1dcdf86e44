<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="sv_SE">
<context>
    <name>ClientPanel</name>
    <message>
        <source>Inställningar görs via knapparna härunder.</source>
        <translation>Use the buttons below to make the settings.</translation>
    </message>
    <message>
        <source>version</source>
        <translation>version</translation>
    </message>
    <message>
        <source>Användare</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Arbetsstationer</source>
        <translation>Workstations</translation>
    </message>
    <message>
        <source>Skrivare</source>
        <translation>Printers</translation>
    </message>
    <message>
        <source>Papper</source>
        <translation>Papers</translation>
    </message>
    <message>
        <source>Logg</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Stäng</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Tabellerna kommer från platsens mapp %1 (SiteTables=authoritative i brindlemarch.conf) och kan inte ändras här.</source>
        <translation>The tables come from the site folder %1 (SiteTables=authoritative in brindlemarch.conf) and cannot be changed here.</translation>
    </message>
</context>
<context>
    <name>ItemDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Avbryt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Utför</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Kan inte utföra: %1 får inte vara tomt</source>
        <translation>Cannot apply: %1 must not be empty</translation>
    </message>
</context>
<context>
    <name>ListDialog</name>
    <message>
        <source>&amp;Modifiera</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>&amp;Addera</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Radera</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Avbryt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 (skrivskyddad)</source>
        <translation>%1 (read-only)</translation>
    </message>
</context>
<context>
    <name>LogViewer</name>
    <message>
        <source>Loggen kunde inte öppnas: inget program för textfiler öppnade %1 (slutstatus %2).</source>
        <translation>The log could not be opened: no program for text files opened %1 (exit status %2).</translation>
    </message>
    <message>
        <source>Det finns ingen logg ännu: %1 skrivs när programmet har kört ett jobb.</source>
        <translation>There is no log yet: %1 is written once the program has run a job.</translation>
    </message>
</context>
<context>
    <name>PaperItemDialog</name>
    <message>
        <source>Papper, egenskaper</source>
        <translation>Paper, properties</translation>
    </message>
    <message>
        <source>Namn</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Beskrivning</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Formulärtyp</source>
        <translation>Form type</translation>
    </message>
    <message>
        <source>T - Termo label</source>
        <translation>T - Thermal label</translation>
    </message>
    <message>
        <source>L - Laser label</source>
        <translation>L - Laser label</translation>
    </message>
    <message>
        <source>F - Laser form</source>
        <translation>F - Laser form</translation>
    </message>
    <message>
        <source>Liggande</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>Höjd</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Bredd</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Antal etiketter</source>
        <translation>Number of labels</translation>
    </message>
    <message>
        <source>Vertikalt</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Horizontellt</source>
        <translation>Across</translation>
    </message>
    <message>
        <source>Storlek per etikett</source>
        <translation>Size of one label</translation>
    </message>
    <message>
        <source>Marginaler, mm</source>
        <translation>Margins, mm</translation>
    </message>
    <message>
        <source>Topp</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Vänster</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Höger</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Botten</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Etiketten har meddelandedel</source>
        <translation>The label has a message part</translation>
    </message>
    <message>
        <source>Offset till huvudetikett</source>
        <translation>Offset to the main label</translation>
    </message>
</context>
<context>
    <name>PapersListDialog</name>
    <message>
        <source>Papper</source>
        <translation>Papers</translation>
    </message>
    <message>
        <source>Välj i listan härunder</source>
        <translation>Choose in the list below</translation>
    </message>
    <message>
        <source>Du kan addera, radera och modifiera pappersinställningarna</source>
        <translation>You can add, delete and modify the paper settings</translation>
    </message>
    <message>
        <source>Papper:</source>
        <translation>Papers:</translation>
    </message>
    <message>
        <source>Pappret används av arbetsstationerna %1.</source>
        <translation>The paper is used by the workstations %1.</translation>
    </message>
</context>
<context>
    <name>PrinterItemDialog</name>
    <message>
        <source>Skrivare, egenskaper</source>
        <translation>Printer, properties</translation>
    </message>
    <message>
        <source>Namn</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Beskrivning</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>0 - Standard skrivare</source>
        <translation>0 - Default printer</translation>
    </message>
    <message>
        <source>1 - Specifik skrivare</source>
        <translation>1 - Specific printer</translation>
    </message>
    <message>
        <source>2 - Välj före utskrift</source>
        <translation>2 - Choose before printing</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Klicka här för att välja en windows-skrivare</source>
        <translation>Click here to choose a system printer</translation>
    </message>
    <message>
        <source>Enhet</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Utskriftsmål</source>
        <translation>Output target</translation>
    </message>
    <message>
        <source>Använd skrivarens inbyggda språk (passthru)</source>
        <translation>Use the printer&apos;s own language (pass-through)</translation>
    </message>
    <message>
        <source>0 - Text</source>
        <translation>0 - Text</translation>
    </message>
    <message>
        <source>1 - Zebra / ZPL</source>
        <translation>1 - Zebra / ZPL</translation>
    </message>
    <message>
        <source>2 - Eltron / EPL</source>
        <translation>2 - Eltron / EPL</translation>
    </message>
    <message>
        <source>Skrivartyp</source>
        <translation>Printer language</translation>
    </message>
    <message>
        <source>0 - No filter</source>
        <translation>0 - No filter</translation>
    </message>
    <message>
        <source>2 - ANSI to OEM</source>
        <translation>2 - ANSI to OEM</translation>
    </message>
    <message>
        <source>7 - ANSI to OEM Special</source>
        <translation>7 - ANSI to OEM Special</translation>
    </message>
    <message>
        <source>Teckenfilter</source>
        <translation>Character filter</translation>
    </message>
    <message>
        <source>Avancerat</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Testutskrift</source>
        <translation>Test print</translation>
    </message>
    <message>
        <source>CUPS-kö</source>
        <translation>CUPS queue</translation>
    </message>
    <message>
        <source>Fil</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Nätverk (socket://)</source>
        <translation>Network (socket://)</translation>
    </message>
    <message>
        <source>Enhetsfil</source>
        <translation>Device file</translation>
    </message>
    <message>
        <source>Serieport</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>Mål</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>Kö</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Inställningar</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>%1 (finns inte på skrivarservern)</source>
        <translation>%1 (not on the print server)</translation>
    </message>
    <message>
        <source>Adress</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Kan inte utföra: ange skrivarens mål</source>
        <translation>Cannot apply: give the printer&apos;s target</translation>
    </message>
    <message>
        <source>Kan inte utföra: en skrivare som inte använder sitt inbyggda språk skriver PDF, filens namn ska sluta på .pdf</source>
        <translation>Cannot apply: a printer that does not use its own language writes PDF, the file&apos;s name must end in .pdf</translation>
    </message>
    <message>
        <source>Kan inte utföra: en nätverksskrivare anges som socket://värd:port</source>
        <translation>Cannot apply: a network printer is given as socket://host:port</translation>
    </message>
    <message>
        <source>Kan inte utföra: en enhetsfil ligger under /dev/</source>
        <translation>Cannot apply: a device file lies under /dev/</translation>
    </message>
    <message>
        <source>Kan inte utföra: en serieport anges som COM1 eller COM:/dev/ttyUSB0</source>
        <translation>Cannot apply: a serial port is given as COM1 or COM:/dev/ttyUSB0</translation>
    </message>
    <message>
        <source>%1 - Specifik skrivare (variant)</source>
        <translation>%1 - Specific printer (variant)</translation>
    </message>
    <message>
        <source>%1 - Fil, nätverk eller enhet</source>
        <translation>%1 - File, network or device</translation>
    </message>
    <message>
        <source>7 - Serieport</source>
        <translation>7 - Serial port</translation>
    </message>
    <message>
        <source>8 - XML-fil</source>
        <translation>8 - XML file</translation>
    </message>
</context>
<context>
    <name>PrintersListDialog</name>
    <message>
        <source>Skrivare</source>
        <translation>Printers</translation>
    </message>
    <message>
        <source>Välj i listan härunder</source>
        <translation>Choose in the list below</translation>
    </message>
    <message>
        <source>Du kan addera, radera och modifiera</source>
        <translation>You can add, delete and modify</translation>
    </message>
    <message>
        <source>Skrivare:</source>
        <translation>Printers:</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Hantera skrivare</source>
        <translation>Manage printers</translation>
    </message>
    <message>
        <source>Väljs vid utskrift</source>
        <translation>Chosen when printing</translation>
    </message>
    <message>
        <source>Fil: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Nätverk: %1</source>
        <translation>Network: %1</translation>
    </message>
    <message>
        <source>Enhetsfil: %1</source>
        <translation>Device file: %1</translation>
    </message>
    <message>
        <source>Serieport: %1</source>
        <translation>Serial port: %1</translation>
    </message>
    <message>
        <source>Ingen skrivarserver svarar</source>
        <translation>No print server answers</translation>
    </message>
    <message>
        <source>Ingen standardkö</source>
        <translation>No default queue</translation>
    </message>
    <message>
        <source>Kön %1 finns inte</source>
        <translation>Queue %1 does not exist</translation>
    </message>
    <message>
        <source>Skrivaren används av arbetsstationerna %1.</source>
        <translation>The printer is used by the workstations %1.</translation>
    </message>
</context>
<context>
    <name>QueueText</name>
    <message>
        <source>Redo</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Skriver ut</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Stoppad</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Okänt läge</source>
        <translation>Unknown state</translation>
    </message>
    <message>
        <source>tar inte emot jobb</source>
        <translation>accepts no jobs</translation>
    </message>
</context>
<context>
    <name>TableSync</name>
    <message>
        <source>Posten &apos;%1&apos; har ändrats i ett annat fönster sedan du öppnade den. Vill du skriva över den ändringen med dina uppgifter? (Kan inte ångras)</source>
        <translation>The record &apos;%1&apos; has been changed in another window since you opened it. Do you want to overwrite that change with your details? (Cannot be undone)</translation>
    </message>
    <message>
        <source>Posten &apos;%1&apos; har tagits bort i ett annat fönster sedan du öppnade den. Vill du spara den igen?</source>
        <translation>The record &apos;%1&apos; has been deleted in another window since you opened it. Do you want to save it again?</translation>
    </message>
    <message>
        <source>Posten &apos;%1&apos; har ändrats i ett annat fönster sedan listan lästes.</source>
        <translation>The record &apos;%1&apos; has been changed in another window since the list was read.</translation>
    </message>
    <message>
        <source>Posten &apos;%1&apos; finns inte längre: den har tagits bort i ett annat fönster.</source>
        <translation>The record &apos;%1&apos; no longer exists: it has been deleted in another window.</translation>
    </message>
</context>
<context>
    <name>TestPrint</name>
    <message>
        <source>kön %1</source>
        <translation>queue %1</translation>
    </message>
    <message>
        <source>Kön är stoppad (%1): utskriften väntar i kön tills kön startas igen.</source>
        <translation>The queue is stopped (%1): the print waits in the queue until the queue is started again.</translation>
    </message>
    <message>
        <source>Skrivaren rapporterar: %1.</source>
        <translation>The printer reports: %1.</translation>
    </message>
    <message>
        <source>Skrivaren %1 finns inte i skrivartabellen.</source>
        <translation>The printer %1 is not in the printer table.</translation>
    </message>
    <message>
        <source>Pappret %1 finns inte i papperstabellen.</source>
        <translation>The paper %1 is not in the paper table.</translation>
    </message>
    <message>
        <source>Testutskriften kunde inte förberedas för %1.</source>
        <translation>The test print could not be prepared for %1.</translation>
    </message>
    <message>
        <source>Testutskriften kunde inte skickas till %1 (fel %2).</source>
        <translation>The test print could not be sent to %1 (error %2).</translation>
    </message>
    <message>
        <source>Testutskriften skrevs till %1.</source>
        <translation>The test print was written to %1.</translation>
    </message>
    <message>
        <source>Testutskriften skickades till %1.</source>
        <translation>The test print was sent to %1.</translation>
    </message>
    <message>
        <source>Varken pappret %1 eller skrivaren %2 anger ett typsnitt som finns (%3).</source>
        <translation>Neither the paper %1 nor the printer %2 names a font that exists (%3).</translation>
    </message>
</context>
<context>
    <name>UserItemDialog</name>
    <message>
        <source>Användar-id</source>
        <translation>User id</translation>
    </message>
    <message>
        <source>Beskrivning</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Uppladdning, flaggor</source>
        <translation>Upload, flags</translation>
    </message>
    <message>
        <source>Värd</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Sökväg</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Företags-id</source>
        <translation>Company id</translation>
    </message>
    <message>
        <source>Användarnamn</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Lösenord</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Prametrar</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Test parametrar</source>
        <translation>Test parameters</translation>
    </message>
    <message>
        <source>Epost, notifiering</source>
        <translation>E-mail, notification</translation>
    </message>
    <message>
        <source>Användare, egenskaper</source>
        <translation>User, properties</translation>
    </message>
    <message>
        <source>Arbetsstation</source>
        <translation>Workstation</translation>
    </message>
    <message>
        <source>0 - Use default</source>
        <translation>0 - Use default</translation>
    </message>
    <message>
        <source>1 - Use this description</source>
        <translation>1 - Use this description</translation>
    </message>
    <message>
        <source>Användning</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>Uppkoppling &gt;&gt;</source>
        <translation>Connection &gt;&gt;</translation>
    </message>
    <message>
        <source>0 - Any upload file</source>
        <translation>0 - Any upload file</translation>
    </message>
    <message>
        <source>Uppladdning</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Kan inte utföra: standardanvändaren (den med tomt Användar-id) finns redan</source>
        <translation>Cannot apply: the default user (the one with an empty user id) exists already</translation>
    </message>
    <message>
        <source>Ett tomt Användar-id gör användaren till standardanvändare: jobb från användare som saknas i listan skrivs ut som den. Fortsätta?</source>
        <translation>An empty user id makes the user the default user: jobs of users missing from the list print as that user. Go on?</translation>
    </message>
</context>
<context>
    <name>UserPropDialog</name>
    <message>
        <source>Uppladdning, flaggor</source>
        <translation>Upload, flags</translation>
    </message>
    <message>
        <source>Värd</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Sökväg</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Proxy adress</source>
        <translation>Proxy address</translation>
    </message>
    <message>
        <source>Företags-id</source>
        <translation>Company id</translation>
    </message>
    <message>
        <source>Användarnamn</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Lösenord</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Parametrar</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Test parametrar</source>
        <translation>Test parameters</translation>
    </message>
    <message>
        <source>Epost, notifiera</source>
        <translation>E-mail, notification</translation>
    </message>
    <message>
        <source>Standard egenskaper</source>
        <translation>Default properties</translation>
    </message>
    <message>
        <source>Standard egenskaper. För användardef. egenskaper så välj en användare</source>
        <translation>Default properties. For the properties of one user, choose a user</translation>
    </message>
    <message>
        <source>0 - Any upload file</source>
        <translation>0 - Any upload file</translation>
    </message>
    <message>
        <source>Uppladdning, mod</source>
        <translation>Upload, mode</translation>
    </message>
    <message>
        <source>Använd proxy</source>
        <translation>Use proxy</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Avbryt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Utför</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>UsersListDialog</name>
    <message>
        <source>Användare</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Knyt användare till arbetsstation</source>
        <translation>Tie users to workstations</translation>
    </message>
    <message>
        <source>Användare:</source>
        <translation>Users:</translation>
    </message>
    <message>
        <source>Standard uppkoppling</source>
        <translation>Default connection</translation>
    </message>
</context>
<context>
    <name>WorkstationItemDialog</name>
    <message>
        <source>Arbetsstation, inställningar</source>
        <translation>Workstation, settings</translation>
    </message>
    <message>
        <source>Arbetsstations-id</source>
        <translation>Workstation id</translation>
    </message>
    <message>
        <source>Beskrivning</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Papper</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>Skrivare</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Mål-värde</source>
        <translation>Target value</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Testutskrift på platsens skrivare och papper</source>
        <translation>Test print on this slot&apos;s printer and paper</translation>
    </message>
</context>
<context>
    <name>WorkstationsListDialog</name>
    <message>
        <source>Arbetsstationer</source>
        <translation>Workstations</translation>
    </message>
    <message>
        <source>Koppla skrivare till arbetsstationer</source>
        <translation>Connect printers to workstations</translation>
    </message>
    <message>
        <source>Arbetsstationer:</source>
        <translation>Workstations:</translation>
    </message>
</context>
</TS>
