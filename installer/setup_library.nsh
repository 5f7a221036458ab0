; orvsetup.dll as this installer calls it, and the setup log it writes. The DLL's exports take and
; return ANSI strings (System plug-in type m). Texts travel on the stack rather than inside the call
; definition, so that no quote or bracket in a server name or password can change the call.

!define OrvSetup "$PLUGINSDIR\orvsetup.dll"

!macro ExecuteSQLScript answer connection scriptOrPath isFile
    Push `${scriptOrPath}`
    Push `${connection}`
    System::Call '${OrvSetup}::ExecuteSQLScript(m s, m s, i ${isFile}, i 1) m .s'
    Pop ${answer}
!macroend
!define ExecuteSQLScript "!insertmacro ExecuteSQLScript"

; Exports that take one string and return a string or a number.
!macro OrvSetupCall export resultType answer argument
    Push `${argument}`
    System::Call '${OrvSetup}::${export}(m s) ${resultType} .s'
    Pop ${answer}
!macroend
!define GetSQLEditionString "!insertmacro OrvSetupCall GetSQLEditionString m"
!define SQLSysAdminRights "!insertmacro OrvSetupCall SQLSysAdminRights i"
!define MSSQL_MixedModeAvailable "!insertmacro OrvSetupCall MSSQL_MixedModeAvailable i"
!define MSSQL_SetMixedModeAuth "!insertmacro OrvSetupCall MSSQL_SetMixedModeAuth i"
!define GetFileProductVersion "!insertmacro OrvSetupCall GetFileProductVersion m"

!macro DatabaseExists answer connection database
    Push `${database}`
    Push `${connection}`
    System::Call '${OrvSetup}::DatabaseExists(m s, m s) i .s'
    Pop ${answer}
!macroend
!define DatabaseExists "!insertmacro DatabaseExists"

; Exports without arguments that return a string.
!macro OrvSetupText export answer
    System::Call '${OrvSetup}::${export}() m .s'
    Pop ${answer}
!macroend
!define ListAvailableSQLServers "!insertmacro OrvSetupText ListAvailableSQLServers"
!define GetOSEditionString "!insertmacro OrvSetupText GetOSEditionString"
!define GetCurrentUserAndDomain "!insertmacro OrvSetupText GetCurrentUserAndDomain"

!define SetupLogName "orvalis-setup.log"
; Empty until the installation starts; the checks made on the pages before are made again then.
Var LogFile

; One line in the details list and, once the installation has started, in the setup log.
!macro Log text
    Push `${text}`
    Call Log
!macroend
!define Log "!insertmacro Log"

Function Log
    Exch $0
    DetailPrint $0
    ${If} $LogFile != ""
        Push $0
        Push $LogFile
        System::Call '${OrvSetup}::LogInstallToFile(m s, m s) i .s'
        Pop $0
        ${If} $0 == 0
            DetailPrint "The setup log $LogFile cannot be written."
        ${EndIf}
    ${EndIf}
    Pop $0
FunctionEnd
