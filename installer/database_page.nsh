; The page on which a person chooses the SQL Server, the login and the database. Leaving it asks
; the server what setup needs to know and says what it found; nothing changes before Install.

Var ServerBox
Var WindowsLoginButton
Var SqlLoginButton
Var LoginBox
Var PasswordBox
Var DatabaseBox
Var StatusLabel
Var ServersListed ; ListAvailableSQLServers is asked once: it may wait on the network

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
    Call ShowLoginBoxes

    ${AddControl} $R0 Label 0 98u 100% 9u "Database name:"
    ${AddControl} $DatabaseBox Text 0 108u 184u 12u $Database
    ${AddControl} $StatusLabel Label 0 126u 100% 9u ""
    nsDialogs::Show
FunctionEnd

Function DatabasePageLeave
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
    ${NSD_SetText} $StatusLabel "Asking $Server ..."
    Call ProbeLoginMode
    ${If} $MixedModeNeeded == 1
        ${NSD_SetText} $StatusLabel ""
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
            "SQL Server $Server accepts Windows logins only, so the SQL Server login $Login cannot connect.$\r$\n$\r$\nSetup can switch the server to mixed-mode authentication (Windows and SQL Server logins) when you press Install. This RESTARTS THE SQL SERVER SERVICE: every connection to it is dropped, and its databases are unavailable until it is back.$\r$\n$\r$\nSwitch it during setup?" \
            IDYES +2
        Abort
        ; The login can be checked only after the switch: the installation does that.
        StrCpy $AllowMixedModeSwitch 1
        Return
    ${EndIf}

    Call ProbeServer
    ${NSD_SetText} $StatusLabel ""
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONSTOP $0
        Abort
    ${EndIf}
    Call DescribeMissingRights
    ${If} $0 != ""
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$0$\r$\n$\r$\nTry to create it all the same?" IDYES +2
        Abort
    ${EndIf}
    Call DescribeServer
    StrCpy $R0 $0
    Call DescribeDatabasePlan
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$R0$\r$\n$\r$\n$0" IDOK +2
    Abort
FunctionEnd
