; The inventory database: what the server says before anything changes, then the mixed-mode
; switch, the database and its tables. Every answer of orvsetup.dll goes into the log.

; The view the schema script creates last: the script stops at its first failure, so a database
; that has it holds the whole inventory, and one that has only part of it gets the script's own
; complaint instead of being taken for complete.
!define InventoryCheck "SELECT Total FROM GUI30notapproved WHERE 1 = 0"
; Fails with the version a database records when it is newer than the one this setup knows (an
; inventory older than the version view records none). The marker tells that failure apart from
; any other, which leaves the inventory to the checks it passed.
!define SchemaVersionMarker "Orvalis schema version "
!define SchemaVersionCheck "DECLARE @v int IF OBJECT_ID('dbo.tsysSchemaVersion') IS NOT NULL SELECT @v = MAX(SchemaVersion) FROM dbo.tsysSchemaVersion IF @v > ${SCHEMA_VERSION} RAISERROR('${SchemaVersionMarker}%d', 16, 1, @v)"
; What an administrator checks when the server cannot be reached.
!define ConnectionAdvice "Check the server's name and, for a named instance, server\instance; for a server on a fixed port give server,port; a named instance needs the SQL Server Browser service running on its computer; and the firewall there must let the connection through."

Var ServerConnection
Var DatabaseConnection
Var ServerEdition
Var DatabaseOpened ; "OK." or why the database can't be opened
Var HoldsInventory
Var LoginRights
Var MixedModeNeeded
Var LoginFailure ; why the SQL Server login could not connect, "" when it could or was not tried
Var NewerSchema ; the version of a database newer than this setup knows, "" otherwise

; Stops the installation: the reason goes into the log and before the person running setup, and
; the exit status is 2. Takes the reason from the stack.
Function Fail
    Exch $0
    ; A paragraph of the box is a sentence of the log's one line.
    Push $1
    ${WordReplace} $0 "$\r$\n$\r$\n" " " "+" $1
    ${Log} "Setup failed: $1"
    Pop $1
    ${If} $LogFile != ""
        StrCpy $0 "$0$\r$\n$\r$\nThe setup log is $LogFile."
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP $0 /SD IDOK
    Abort
FunctionEnd
!macro FailWith reason
    Push `${reason}`
    Call Fail
!macroend
!define FailWith "!insertmacro FailWith"

; A SQL Server login needs a server that accepts SQL Server logins. Sets $MixedModeNeeded to 1
; when the login is refused and the server, asked with the Windows account that runs setup,
; accepts Windows logins only. The server is asked only when that account can connect, so that a
; server it can't reach shows no error box.
Function ProbeLoginMode
    StrCpy $MixedModeNeeded 0
    StrCpy $LoginFailure ""
    ${If} $Integrated == 0
        ${ConnectionString} $R0 "" 0
        ${ExecuteSQLScript} $R1 $R0 "" 0
        ${Log} "Connecting to $Server with the SQL Server login $Login: $R1"
        ${If} $R1 != "OK."
            StrCpy $LoginFailure $R1
            ; A server that did not answer in time would make the Windows account wait as long.
            ${WordReplace} $R1 "timeout expired" "" "+" $R2
            ${If} $R2 != $R1
                Return
            ${EndIf}
            ${ConnectionString} $R0 "" 1
            ${ExecuteSQLScript} $R1 $R0 "" 0
            ${Log} "Connecting to $Server with the Windows account that runs setup: $R1"
            ${If} $R1 == "OK."
                ${MSSQL_MixedModeAvailable} $R1 $R0
                ${Log} "MSSQL_MixedModeAvailable: $R1"
                ${If} $R1 == 0
                    StrCpy $MixedModeNeeded 1
                    StrCpy $LoginFailure ""
                ${EndIf}
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

; Asks the server what setup needs to know, changing nothing. Sets $0 to the reason setup can't
; go on, or to "".
Function ProbeServer
    StrCpy $0 ""
    ${ConnectionString} $ServerConnection "" $Integrated
    ${ConnectionString} $DatabaseConnection $Database $Integrated
    StrCpy $HoldsInventory 0
    StrCpy $LoginRights 0
    StrCpy $NewerSchema ""

    ; The login was refused or not answered already: asking again would only wait again.
    ${If} $LoginFailure != ""
        StrCpy $0 "Setup cannot connect to SQL Server $Server: $LoginFailure$\r$\n$\r$\n${ConnectionAdvice}"
        Return
    ${EndIf}
    ${ExecuteSQLScript} $R0 $ServerConnection "" 0
    ${Log} "Connecting to $Server: $R0"
    ${If} $R0 != "OK."
        StrCpy $0 "Setup cannot connect to SQL Server $Server: $R0$\r$\n$\r$\n${ConnectionAdvice}"
        Return
    ${EndIf}
    ${GetSQLEditionString} $ServerEdition $ServerConnection
    ${Log} "GetSQLEditionString: $ServerEdition"
    ${DatabaseExists} $R0 $ServerConnection $Database
    ${Log} "DatabaseExists($Database): $R0"
    ${ExecuteSQLScript} $DatabaseOpened $DatabaseConnection "" 0
    ${Log} "Opening database $Database: $DatabaseOpened"

    ${If} $DatabaseOpened == "OK."
        ${ExecuteSQLScript} $R1 $DatabaseConnection "${InventoryCheck}" 0
        ${Log} "Looking for the inventory in $Database: $R1"
        ${If} $R1 == "OK."
            StrCpy $HoldsInventory 1
            Call ReadSchemaVersion
            ${If} $NewerSchema != ""
                StrCpy $0 "The database $Database holds an inventory of schema version $NewerSchema, newer than version ${SCHEMA_VERSION}, the newest this setup of Orvalis ${VERSION} knows: install a newer Orvalis, or choose another database."
                Return
            ${EndIf}
        ${EndIf}
        ${SQLSysAdminRights} $LoginRights $DatabaseConnection
    ${ElseIf} $R0 == 1
        Call DescribeLogin
        StrCpy $0 "The database $Database exists, but $0 cannot open it: $DatabaseOpened"
        Return
    ${Else}
        ${SQLSysAdminRights} $LoginRights $ServerConnection
    ${EndIf}
    ${Log} "SQLSysAdminRights: $LoginRights"
FunctionEnd

; Sets $NewerSchema to the schema version of the database when it is newer than this setup's.
Function ReadSchemaVersion
    ${ExecuteSQLScript} $R1 $DatabaseConnection "${SchemaVersionCheck}" 0
    ${Log} "Reading the schema version of $Database: $R1"
    ${WordFind} $R1 "${SchemaVersionMarker}" "E-1" $R2
    ${IfNot} ${Errors}
        ; Only the number the check raised: a message may quote the statement itself.
        IntOp $R3 $R2 + 0
        ${IfThen} $R3 == $R2 ${|} StrCpy $NewerSchema $R2 ${|}
    ${EndIf}
    ClearErrors
FunctionEnd

; What the probes found, in words. Sets $0.
Function DescribeServer
    ${If} $ServerEdition == "   ver. "
    ${OrIf} $ServerEdition == "Unknown"
        StrCpy $0 "SQL Server $Server answers, but its version can't be read."
    ${Else}
        StrCpy $0 "SQL Server $Server: $ServerEdition."
    ${EndIf}
FunctionEnd

; What setup will do with the database, in words. Sets $0.
Function DescribeDatabasePlan
    ${If} $DatabaseOpened != "OK."
        StrCpy $0 "The database $Database does not exist yet: setup creates it and its tables."
    ${ElseIf} $HoldsInventory == 1
        StrCpy $0 "The database $Database holds an inventory already: setup keeps it, adding only the tables of this version it lacks."
    ${Else}
        StrCpy $0 "The database $Database exists and holds no inventory: setup creates its tables."
    ${EndIf}
FunctionEnd

; Sets $0 to a warning when the database has to be created by a login that is not a system
; administrator, else to "".
Function DescribeMissingRights
    StrCpy $0 ""
    ${If} $DatabaseOpened != "OK."
    ${AndIf} $LoginRights != 1
        Call DescribeLogin
        StrCpy $0 "$0 is not a system administrator of $Server. Creating the database $Database needs a login that may create databases (for example a member of the dbcreator role)."
    ${EndIf}
FunctionEnd

Function SwitchToMixedMode
    ${If} $AllowMixedModeSwitch != 1
        ${FailWith} "SQL Server $Server accepts Windows logins only, so the SQL Server login $Login cannot connect. Run setup with /MIXEDMODE to let it switch the server to mixed-mode authentication, which restarts the SQL Server service."
    ${EndIf}
    ${Log} "Switching $Server to mixed-mode authentication: the SQL Server service restarts"
    ${ConnectionString} $R0 "" 1
    ${MSSQL_SetMixedModeAuth} $R1 $R0
    ${Log} "MSSQL_SetMixedModeAuth: $R1"
    ${If} $R1 != 1
        ${FailWith} "SQL Server $Server could not be switched to mixed-mode authentication."
    ${EndIf}
FunctionEnd

Function CreateDatabase
    ${DoubledCharacter} $R0 $Database "]"
    ${ExecuteSQLScript} $R1 $ServerConnection "CREATE DATABASE [$R0]" 0
    ${Log} "CREATE DATABASE [$R0]: $R1"
    ${If} $R1 != "OK."
        ${FailWith} "The database $Database cannot be created: $R1"
    ${EndIf}
FunctionEnd

Function RunSchemaScript
    ${ExecuteSQLScriptFile} $DatabaseConnection $SchemaScript
    ${Log} "Running $SchemaScript in $Database: $0"
    ${If} $0 != "OK."
        ${FailWith} "The inventory tables cannot be created in $Database: $0"
    ${EndIf}
FunctionEnd

; Adds to an inventory of an older version the tables it lacks, changing nothing it holds. A login
; that may not add them leaves the inventory as it was, which the console still works with: it
; says then, once, that it records no changes.
Function UpgradeInventory
    ${ExecuteSQLScriptFile} $DatabaseConnection "$PLUGINSDIR\sqlserver-upgrade.sql"
    ${Log} "Adding the tables the inventory in $Database lacks: $0"
    ${If} $0 != "OK."
        ${Log} "Warning: the tables this version adds could not be added to the inventory in $Database, so the console records no changes there until its login may add them: $0"
    ${EndIf}
FunctionEnd

; The whole database part of the installation, as the installation runs it.
Function PrepareDatabase
    Call CheckSettings
    ${If} $0 != ""
        ${FailWith} $0
    ${EndIf}
    Call DescribeLogin
    ${Log} "SQL Server $Server, database $Database, as $0"
    Call ProbeLoginMode
    ${If} $MixedModeNeeded == 1
        Call SwitchToMixedMode
    ${EndIf}
    Call ProbeServer
    ${If} $0 != ""
        ${FailWith} $0
    ${EndIf}
    Call DescribeServer
    ${Log} $0
    Call DescribeMissingRights
    ${If} $0 != ""
        ${Log} "Warning: $0"
    ${EndIf}
    Call DescribeDatabasePlan
    ${Log} $0
    ${If} $DatabaseOpened != "OK."
        Call CreateDatabase
    ${EndIf}
    ${If} $HoldsInventory == 1
        Call UpgradeInventory
    ${Else}
        Call RunSchemaScript
    ${EndIf}
FunctionEnd
