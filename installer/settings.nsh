; What setup installs against: the SQL Server, the database and the login. The command line
; fills them (and is all there is in silent mode), the database page lets a person change them.

Var Server
Var Database
Var Integrated ; 1 Windows authentication, 0 a SQL Server login, "" an /AUTH= value that is neither
Var Login
Var Password
Var AllowMixedModeSwitch ; 1 when setup may switch the server to mixed-mode authentication
Var SchemaScript

; /SERVER=name /DATABASE=name /AUTH=windows|sql /USER=login /MIXEDMODE /SCHEMA=file; the
; password of a SQL Server login comes from the environment variable ORV_SQL_PASSWORD, so that it
; never shows in a command line. Called once the installation folder is known. Over an
; installation, what the command line leaves out is what its orv.ini says: an upgrade changes
; nothing that the administrator does not change (the default database would be another, empty
; inventory, and a default authentication would log every console on the wrong way).
Function ReadCommandLine
    StrCpy $R2 "$INSTDIR\orv.ini"
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SERVER=" $Server
    ${IfThen} ${Errors} ${|} ReadINIStr $Server $R2 Orvalis Server ${|}
    ClearErrors
    ${GetOptions} $R0 "/DATABASE=" $Database
    ${If} ${Errors}
        ReadINIStr $Database $R2 Orvalis Database
        ${IfThen} $Database == "" ${|} StrCpy $Database "Orvalis" ${|}
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/AUTH=" $R1
    ${If} ${Errors}
        ; The console takes only "1" for Windows authentication; without the key setup's default.
        ClearErrors
        ReadINIStr $R1 $R2 Orvalis Integrated
        ${If} ${Errors}
        ${OrIf} $R1 == "1"
            StrCpy $R1 "windows"
        ${Else}
            StrCpy $R1 "sql"
        ${EndIf}
    ${EndIf}
    ${If} $R1 == "windows"
        StrCpy $Integrated 1
    ${ElseIf} $R1 == "sql"
        StrCpy $Integrated 0
    ${Else}
        StrCpy $Integrated ""
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/USER=" $Login
    ${IfThen} ${Errors} ${|} ReadINIStr $Login $R2 Orvalis Username ${|}
    ReadEnvStr $Password ORV_SQL_PASSWORD
    ClearErrors
    ${GetOptions} $R0 "/MIXEDMODE" $R1
    ${If} ${Errors}
        StrCpy $AllowMixedModeSwitch 0
    ${Else}
        StrCpy $AllowMixedModeSwitch 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/SCHEMA=" $SchemaScript
    ${IfThen} ${Errors} ${|} StrCpy $SchemaScript "$PLUGINSDIR\sqlserver.sql" ${|}
    ClearErrors
FunctionEnd

; Sets $0 to what is missing or wrong, or to "".
Function CheckSettings
    StrCpy $0 ""
    ${If} $Server == ""
        StrCpy $0 "No SQL Server is given."
    ${ElseIf} $Database == ""
        StrCpy $0 "No database name is given."
    ${ElseIf} $Integrated == ""
        StrCpy $0 "The authentication is neither windows nor sql."
    ${ElseIf} $Integrated == 0
    ${AndIf} $Login == ""
        StrCpy $0 "SQL Server authentication needs a login name."
    ${ElseIf} $Integrated == 0
    ${AndIf} $Password == ""
        ; Checked before connecting: an empty password would only bring "Login failed".
        ${If} ${Silent}
            StrCpy $0 "SQL Server authentication needs the password of the login $Login in the environment variable ORV_SQL_PASSWORD."
        ${Else}
            StrCpy $0 "Type the password of the SQL Server login $Login."
        ${EndIf}
    ${EndIf}
FunctionEnd

; The choice in words, for the log and the messages: never the password.
Function DescribeLogin
    ${If} $Integrated == 1
        ${GetCurrentUserAndDomain} $0
        StrCpy $0 "the Windows login $0"
    ${Else}
        StrCpy $0 "the SQL Server login $Login"
    ${EndIf}
FunctionEnd

; orv.ini beside the console: the keys the console reads, in the order it writes them, and never
; a password. Other sections and keys of an existing file stay as they are.
Function WriteSettings
    StrCpy $R0 "$INSTDIR\orv.ini"
    ClearErrors
    WriteINIStr $R0 Orvalis Database $Database
    WriteINIStr $R0 Orvalis Server $Server
    ${If} $Integrated == 0
        WriteINIStr $R0 Orvalis Username $Login
    ${EndIf}
    WriteINIStr $R0 Orvalis Integrated $Integrated
    ${If} ${Errors}
        Push "$R0 cannot be written."
        Call Fail
    ${EndIf}
    ${If} $Integrated == 0
        ${Log} "Wrote $R0: Server=$Server, Database=$Database, Username=$Login, Integrated=0"
    ${Else}
        ${Log} "Wrote $R0: Server=$Server, Database=$Database, Integrated=1"
    ${EndIf}
FunctionEnd
