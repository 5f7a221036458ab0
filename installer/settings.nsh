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
; never shows in a command line. Called once the installation folder is known.
Function ReadCommandLine
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SERVER=" $Server
    ClearErrors
    ${GetOptions} $R0 "/DATABASE=" $Database
    ${If} ${Errors}
        ; Over an installation, the database its console uses: the default would be another,
        ; empty inventory, and the console would be pointed at it.
        ReadINIStr $Database "$INSTDIR\orv.ini" Orvalis Database
        ${IfThen} $Database == "" ${|} StrCpy $Database "Orvalis" ${|}
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/AUTH=" $R1
    ${If} ${Errors}
    ${OrIf} $R1 == "windows"
        StrCpy $Integrated 1
    ${ElseIf} $R1 == "sql"
        StrCpy $Integrated 0
    ${Else}
        StrCpy $Integrated ""
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/USER=" $Login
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
