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

; The script file's bytes, as ExecuteSQLScript takes a script's text (8-bit, in the ANSI code page:
; what the library would read from the file). Read here because the library opens files by ANSI
; paths, which cannot name a folder such as a %TEMP% with a character outside that code page.
; Sets $0 to the library's answer, or to why the file cannot be read.
!macro ExecuteSQLScriptFile connection path
    Push `${path}`
    Push `${connection}`
    Call ExecuteSQLScriptFile
!macroend
!define ExecuteSQLScriptFile "!insertmacro ExecuteSQLScriptFile"

Function ExecuteSQLScriptFile
    Exch $1 ; connection
    Exch
    Exch $2 ; path
    Push $3 ; file handle
    Push $4 ; size
    Push $5 ; buffer
    Push $6 ; bytes read
    Push $2
    System::Call 'kernel32::CreateFileW(w s, i ${GENERIC_READ}, i ${FILE_SHARE_READ}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .r3'
    ${If} $3 P= ${INVALID_HANDLE_VALUE}
        StrCpy $0 "The script $2 cannot be opened."
    ${Else}
        System::Call 'kernel32::GetFileSize(p r3, p 0) i .r4'
        ; Zeroed, with room for the terminator.
        IntOp $5 $4 + 1
        System::Call 'kernel32::GlobalAlloc(i 0x40, i r5) p .r5'
        System::Call 'kernel32::ReadFile(p r3, p r5, i r4, *i 0 r6, p 0) i .r0'
        System::Call 'kernel32::CloseHandle(p r3)'
        ${If} $0 == 0
        ${OrIf} $6 != $4
            StrCpy $0 "The script $2 cannot be read."
        ${Else}
            Push $1
            System::Call '${OrvSetup}::ExecuteSQLScript(m s, p r5, i 0, i 1) m .r0'
        ${EndIf}
        System::Call 'kernel32::GlobalFree(p r5)'
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; The library stays loaded from $PLUGINSDIR until it is let go, and Windows keeps a loaded file:
; setup's temporary folder would stay behind with it.
Function UnloadSetupLibrary
    Push $0
    ${Do}
        Push "${OrvSetup}"
        System::Call 'kernel32::GetModuleHandleW(w s) p .r0'
        ${IfThen} $0 P= 0 ${|} ${ExitDo} ${|}
        System::Call 'kernel32::FreeLibrary(p r0) i .r0'
        ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    ${Loop}
    Pop $0
FunctionEnd

!define SetupLogName "orvalis-setup.log"
; Empty until the installation starts; the checks made on the pages before are made again then.
; The uninstaller writes the same log when it fails.
Var LogFile

; One line in the details list and, once the installation has started, in the setup log.
!macro Log text
    Push `${text}`
!ifdef __UNINSTALL__
    Call un.Log
!else
    Call Log
!endif
!macroend
!define Log "!insertmacro Log"

; The setup log's entries as the library's LogInstallToFile writes them (<short date> <long time>
; -  <text>, the time left out at exactly midnight), but at a path and with a text in Unicode,
; written in UTF-8: the library's ANSI strings cannot carry a folder such as C:\Orv\Łódź.
!macro LogFunctions un
Function ${un}Log
    Exch $0 ; text
    Push $1 ; SYSTEMTIME, then the entry
    Push $2 ; date
    Push $3 ; time, then the file
    Push $4 ; hour, then the entry's length
    Push $5 ; minute, then the UTF-8 bytes
    Push $6 ; second
    Push $7 ; millisecond
    DetailPrint $0
    ${If} $LogFile != ""
        System::Alloc 16
        Pop $1
        System::Call 'kernel32::GetLocalTime(p r1)'
        System::Call '*$1(&i2, &i2, &i2, &i2, &i2 .r4, &i2 .r5, &i2 .r6, &i2 .r7)'
        System::Call 'kernel32::GetDateFormatW(i 0x400, i 1, p r1, p 0, w .r2, i ${NSIS_MAX_STRLEN})'
        System::Call 'kernel32::GetTimeFormatW(i 0x400, i 0, p r1, p 0, w .r3, i ${NSIS_MAX_STRLEN})'
        System::Free $1
        ${If} $4 == 0
        ${AndIf} $5 == 0
        ${AndIf} $6 == 0
        ${AndIf} $7 == 0
            StrCpy $1 "$2 -  $0$\r$\n"
        ${Else}
            StrCpy $1 "$2 $3 -  $0$\r$\n"
        ${EndIf}
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r4'
        System::Alloc $4
        Pop $5
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p r5, i r4, p 0, p 0) i'
        IntOp $4 $4 - 1 ; without the terminator
        Push $LogFile
        ; Append-only access keeps every entry at the end, also beside the library's own.
        System::Call 'kernel32::CreateFileW(w s, i 4, i ${FILE_SHARE_READ}|${FILE_SHARE_WRITE}, p 0, i 4, i 0x80, p 0) p .r3'
        StrCpy $6 0
        ${If} $3 P<> ${INVALID_HANDLE_VALUE}
            System::Call 'kernel32::WriteFile(p r3, p r5, i r4, *i 0 r7, p 0) i .r6'
            ${IfThen} $7 != $4 ${|} StrCpy $6 0 ${|}
            System::Call 'kernel32::CloseHandle(p r3) i .r3'
            ${IfThen} $3 == 0 ${|} StrCpy $6 0 ${|}
        ${EndIf}
        System::Free $5
        ${If} $6 == 0
            DetailPrint "The setup log $LogFile cannot be written."
        ${EndIf}
    ${EndIf}
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro LogFunctions ""
!insertmacro LogFunctions "un."
