; The page on which a person chooses the SQL Server, the login and the database. Leaving it asks
; the server what setup needs to know and says what it found; nothing changes before Install.
; The asking can wait for a server's login time-out, so it runs in a process of its own (this
; setup again, with /PROBE=): the page keeps painting, and Cancel ends it at once.

Var ServerBox
Var WindowsLoginButton
Var SqlLoginButton
Var LoginBox
Var PasswordBox
Var DatabaseBox
Var StatusLabel
Var ServersListed ; ListAvailableSQLServers is asked once: it may wait on the network
Var ProbeProcess ; the process asking the server, "" when none runs
Var ProbeResults ; where it writes what it found
Var ProbeAccepted ; 1 once the person agreed to what it found: the page may be left

!macro AddControl variable kind x y width height text
    ${NSD_Create${kind}} ${x} ${y} ${width} ${height} `${text}`
    Pop ${variable}
!macroend
!define AddControl "!insertmacro AddControl"

; Each name of the DLL's list, which ends every name with CR LF, into the combo box.
Function AddListedServers
    ${ListAvailableSQLServers} $R0
    StrCpy $R1 0  ; position
    StrCpy $R2 "" ; the name so far
    ${Do}
        StrCpy $R3 $R0 1 $R1
        ${IfThen} $R3 == "" ${|} ${ExitDo} ${|}
        ${If} $R3 == "$\r"
            ${NSD_CB_AddString} $ServerBox $R2
            ${IfThen} $Server == "" ${|} StrCpy $Server $R2 ${|}
            StrCpy $R2 ""
        ${ElseIf} $R3 != "$\n"
            StrCpy $R2 "$R2$R3"
        ${EndIf}
        IntOp $R1 $R1 + 1
    ${Loop}
FunctionEnd

Function ShowLoginBoxes
    ${NSD_GetState} $SqlLoginButton $R0
    ${If} $R0 == ${BST_CHECKED}
        EnableWindow $LoginBox 1
        EnableWindow $PasswordBox 1
    ${Else}
        EnableWindow $LoginBox 0
        EnableWindow $PasswordBox 0
    ${EndIf}
FunctionEnd

Function DatabasePage
    !insertmacro MUI_HEADER_TEXT "Inventory database" \
        "Choose the SQL Server and the database that hold the inventory."
    nsDialogs::Create 1018
    Pop $R0

    ${AddControl} $R0 Label 0 0 100% 9u "SQL Server (pick a listed one or type server\instance):"
    ${AddControl} $ServerBox ComboBox 0 10u 100% 80u ""
    ${If} $ServersListed != 1
        StrCpy $ServersListed 1
        Call AddListedServers
    ${EndIf}
    ${NSD_SetText} $ServerBox $Server

    ${AddControl} $R0 Label 0 30u 100% 9u "Log on to it with:"
    ${AddControl} $WindowsLoginButton RadioButton 0 40u 100% 10u \
        "Windows authentication (the console's users log on with their own Windows account)"
    ${AddControl} $SqlLoginButton RadioButton 0 52u 100% 10u "SQL Server authentication:"
    ${NSD_OnClick} $WindowsLoginButton ShowLoginBoxes
    ${NSD_OnClick} $SqlLoginButton ShowLoginBoxes
    ${AddControl} $R0 Label 12u 66u 50u 9u "Login:"
    ${AddControl} $LoginBox Text 64u 64u 120u 12u $Login
    ${AddControl} $R0 Label 12u 80u 50u 9u "Password:"
    ${AddControl} $PasswordBox Password 64u 78u 120u 12u $Password
    ${If} $Integrated == 0
        ${NSD_Check} $SqlLoginButton
    ${Else}
        ${NSD_Check} $WindowsLoginButton
    ${EndIf}

    ${AddControl} $R0 Label 0 98u 100% 9u "Database name:"
    ${AddControl} $DatabaseBox Text 0 108u 184u 12u $Database
    ${AddControl} $StatusLabel Label 0 126u 100% 9u ""
    Push 1
    Call EnablePage
    nsDialogs::Show
FunctionEnd

; The controls a person could change while the server is asked, and the wizard's Back and Install.
Function EnablePage
    Exch $R2 ; 1 or 0 (ShowLoginBoxes takes $R0)
    EnableWindow $ServerBox $R2
    EnableWindow $WindowsLoginButton $R2
    EnableWindow $SqlLoginButton $R2
    EnableWindow $DatabaseBox $R2
    ${If} $R2 == 1
        Call ShowLoginBoxes
    ${Else}
        EnableWindow $LoginBox 0
        EnableWindow $PasswordBox 0
    ${EndIf}
    GetDlgItem $R1 $HWNDPARENT 1
    EnableWindow $R1 $R2
    ; The keys go to Cancel while it is the one button to press, then back to Install.
    ${IfThen} $R2 == 0 ${|} GetDlgItem $R1 $HWNDPARENT 2 ${|}
    SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $R1 1
    ; Over an installation the folder page is left out, and there is nothing to go back to.
    GetDlgItem $R1 $HWNDPARENT 3
    ${IfThen} $InstalledFolder != "" ${|} StrCpy $R2 0 ${|}
    EnableWindow $R1 $R2
    Pop $R2
FunctionEnd

Function DatabasePageLeave
    ${If} $ProbeAccepted == 1
        StrCpy $ProbeAccepted 0
        Return
    ${EndIf}
    ${IfThen} $ProbeProcess != "" ${|} Abort ${|}
    ${NSD_GetText} $ServerBox $Server
    ${NSD_GetText} $DatabaseBox $Database
    ${NSD_GetText} $LoginBox $Login
    ${NSD_GetText} $PasswordBox $Password
    ${NSD_GetState} $SqlLoginButton $R0
    ${If} $R0 == ${BST_CHECKED}
        StrCpy $Integrated 0
    ${Else}
        StrCpy $Integrated 1
    ${EndIf}
    Call CheckSettings
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION $0
        Abort
    ${EndIf}

    ; A switch agreed to for one server is no consent for the next: a person is always asked.
    StrCpy $AllowMixedModeSwitch 0
    Call StartProbe
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONSTOP $0
        Abort
    ${EndIf}
    Push 0
    Call EnablePage
    ${NSD_SetText} $StatusLabel "Asking $Server ... (Cancel stops asking)"
    ${NSD_CreateTimer} ProbeTimer 100
    Abort
FunctionEnd

; The size of the structures CreateProcess takes, for the target's pointer size.
!if ${NSIS_PTR_SIZE} > 4
    !define StartupInfoSize 104
    !define ProcessInformationSize 24
!else
    !define StartupInfoSize 68
    !define ProcessInformationSize 16
!endif

; Sets the environment variable to the value on the stack, or removes it for "".
!macro SetEnvironment name
    Exch $R9
    ${If} $R9 == ""
        System::Call 'kernel32::SetEnvironmentVariable(t "${name}", p 0)'
    ${Else}
        Push $R9
        System::Call 'kernel32::SetEnvironmentVariable(t "${name}", t s)'
    ${EndIf}
    Pop $R9
!macroend
!macro ClearEnvironment name
    System::Call 'kernel32::SetEnvironmentVariable(t "${name}", p 0)'
!macroend

; Starts this setup again to ask the server with the page's choice, which it takes from its
; environment (the password as a silent setup takes it), so that no value is changed on the way.
; Its temporary folder lies in this one's, so that one stopped halfway leaves nothing behind.
; Sets $0 to "" or to why it can't.
Function StartProbe
    StrCpy $ProbeResults "$PLUGINSDIR\probe.ini"
    Delete $ProbeResults
    CreateDirectory "$PLUGINSDIR\probe"
    ReadEnvStr $R6 TEMP
    ReadEnvStr $R7 TMP
    Push $Server
    !insertmacro SetEnvironment ORV_PROBE_SERVER
    Push $Database
    !insertmacro SetEnvironment ORV_PROBE_DATABASE
    Push $Integrated
    !insertmacro SetEnvironment ORV_PROBE_INTEGRATED
    Push $Login
    !insertmacro SetEnvironment ORV_PROBE_LOGIN
    Push $Password
    !insertmacro SetEnvironment ORV_SQL_PASSWORD
    Push "$PLUGINSDIR\probe"
    !insertmacro SetEnvironment TEMP
    Push "$PLUGINSDIR\probe"
    !insertmacro SetEnvironment TMP
    System::Alloc ${StartupInfoSize}
    Pop $R1
    System::Call '*$R1(i ${StartupInfoSize})'
    System::Alloc ${ProcessInformationSize}
    Pop $R2
    Push '"$EXEPATH" /PROBE="$ProbeResults"'
    System::Call 'kernel32::CreateProcessW(p 0, w s, p 0, p 0, i 0, i 0, p 0, p 0, p R1, p R2) i .R3'
    ; This process needs none of them: the page's values are in its variables.
    Push $R6
    !insertmacro SetEnvironment TEMP
    Push $R7
    !insertmacro SetEnvironment TMP
    !insertmacro ClearEnvironment ORV_PROBE_SERVER
    !insertmacro ClearEnvironment ORV_PROBE_DATABASE
    !insertmacro ClearEnvironment ORV_PROBE_INTEGRATED
    !insertmacro ClearEnvironment ORV_PROBE_LOGIN
    !insertmacro ClearEnvironment ORV_SQL_PASSWORD
    ${If} $R3 == 0
        StrCpy $0 "Setup cannot start asking SQL Server $Server."
    ${Else}
        System::Call '*$R2(p .R4, p .R5)'
        System::Call 'kernel32::CloseHandle(p R5)'
        StrCpy $ProbeProcess $R4
        StrCpy $0 ""
    ${EndIf}
    System::Free $R1
    System::Free $R2
FunctionEnd

Function EndProbe
    System::Call 'kernel32::CloseHandle(p $ProbeProcess)'
    StrCpy $ProbeProcess ""
FunctionEnd

; In the process started with /PROBE=: asks the server as the installation would, and writes what
; it found where the page reads it. Every value in quotes, which keep its blanks.
Function Probe
    ReadEnvStr $Server ORV_PROBE_SERVER
    ReadEnvStr $Database ORV_PROBE_DATABASE
    ReadEnvStr $Integrated ORV_PROBE_INTEGRATED
    ReadEnvStr $Login ORV_PROBE_LOGIN
    ReadEnvStr $Password ORV_SQL_PASSWORD
    Call ProbeLoginMode
    StrCpy $0 ""
    ${IfThen} $MixedModeNeeded != 1 ${|} Call ProbeServer ${|}
    WriteINIStr $ProbeResults Result MixedModeNeeded $MixedModeNeeded
    WriteINIStr $ProbeResults Result ServerEdition `"$ServerEdition"`
    WriteINIStr $ProbeResults Result DatabaseOpened `"$DatabaseOpened"`
    WriteINIStr $ProbeResults Result HoldsInventory $HoldsInventory
    WriteINIStr $ProbeResults Result LoginRights $LoginRights
    WriteINIStr $ProbeResults Result Failure `"$0"`
    FlushINI $ProbeResults
FunctionEnd

; Sets $0 to the reason setup can't go on, or to "", and the probes' variables as the process
; asking found them.
Function ReadProbeResults
    ClearErrors
    ReadINIStr $0 $ProbeResults Result Failure
    ${If} ${Errors}
        StrCpy $0 "Setup could not ask SQL Server $Server."
    ${EndIf}
    ReadINIStr $MixedModeNeeded $ProbeResults Result MixedModeNeeded
    ReadINIStr $ServerEdition $ProbeResults Result ServerEdition
    ReadINIStr $DatabaseOpened $ProbeResults Result DatabaseOpened
    ReadINIStr $HoldsInventory $ProbeResults Result HoldsInventory
    ReadINIStr $LoginRights $ProbeResults Result LoginRights
    ClearErrors
FunctionEnd

Function ProbeTimer
    System::Call 'kernel32::WaitForSingleObject(p $ProbeProcess, i 0) i .R0'
    ${IfThen} $R0 != 0 ${|} Return ${|} ; not yet WAIT_OBJECT_0
    ${NSD_KillTimer} ProbeTimer
    Call EndProbe
    Call ReadProbeResults
    Push 1
    Call EnablePage
    ${NSD_SetText} $StatusLabel ""
    Call ConfirmProbe
    ${If} $R0 == 1
        StrCpy $ProbeAccepted 1
        ; Posted: the page goes while this timer's call has returned.
        System::Call 'user32::PostMessage(p $HWNDPARENT, i 0x408, p 1, p 0)'
    ${EndIf}
FunctionEnd

; What the server said, before the person: sets $R0 to 1 when they go on to the installation.
Function ConfirmProbe
    StrCpy $R0 0
    ${If} $MixedModeNeeded == 1
        ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "SQL Server $Server accepts Windows logins only, so the SQL Server login $Login cannot connect.$\r$\n$\r$\nSetup can switch the server to mixed-mode authentication (Windows and SQL Server logins) when you press Install. This RESTARTS THE SQL SERVER SERVICE: every connection to it is dropped, and its databases are unavailable until it is back.$\r$\n$\r$\nSwitch it during setup?" IDYES`
            ; The login can be checked only after the switch: the installation does that.
            StrCpy $AllowMixedModeSwitch 1
            StrCpy $R0 1
        ${EndIf}
        Return
    ${EndIf}
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONSTOP $0
        Return
    ${EndIf}
    Call DescribeMissingRights
    ${If} $0 != ""
        ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$0$\r$\n$\r$\nTry to create it all the same?" IDYES`
            Return
        ${EndIf}
    ${EndIf}
    Call DescribeServer
    StrCpy $R1 $0
    Call DescribeDatabasePlan
    ${IfThen} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$R1$\r$\n$\r$\n$0" IDOK` ${|} StrCpy $R0 1 ${|}
FunctionEnd

; Cancel while the server is asked stops asking, and the page stays; otherwise it asks whether to
; quit setup.
Function OnCancel
    ${If} $ProbeProcess != ""
        ${NSD_KillTimer} ProbeTimer
        System::Call 'kernel32::TerminateProcess(p $ProbeProcess, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p $ProbeProcess, i 5000)'
        Call EndProbe
        RMDir /r "$PLUGINSDIR\probe"
        Push 1
        Call EnablePage
        ${NSD_SetText} $StatusLabel "Stopped asking $Server: nothing was changed."
        Abort
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION "Are you sure you want to quit Orvalis setup?" IDYES`
        Abort
    ${EndIf}
FunctionEnd
