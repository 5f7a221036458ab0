; orvalis-setup.exe: installs the console and the scan-request client, prepares the inventory
; database on a SQL Server through orvsetup.dll, and writes the console's orv.ini. One script for
; both targets; installer/CMakeLists.txt defines:
;   TARGET          x86-unicode (the deliverable) or amd64-unicode (run under Wine by the tests)
;   VERSION         the product version, four numbers
;   OUTFILE         the installer to write
;   ORVSETUP_DLL    orvsetup.dll of the same target
;   ORVTRIGGER_EXE  orvtrigger.exe of the same target
;   ORVCONSOLE_EXE  the x86_64 orvconsole.exe (Qt 6 is 64-bit only); undefined when there is none
;   SCHEMA_SCRIPT   the SQL Server script of the inventory database
;   UPGRADE_SCRIPT  the SQL Server script that adds to an older inventory the tables it lacks
;   SCHEMA_VERSION  the schema version that script records, the newest setup knows
;   CONSOLE_ICON    the console's icon, which setup shows too
;   COMPANY         the publisher, COPYRIGHT its copyright notice, SUPPORT_URL its support page
;   SIGN            the command that signs the file named after it; undefined: unsigned
;   SIGNED_PLUGINS  a folder of signed copies of the NSIS plugins setup uses, for this target
;   UNINSTALLER_COPY where to put a copy of the uninstaller as setup writes it, for the checks
; Functions called from pages and sections return in $0 and use $R0-$R9 as scratch.

Target ${TARGET}
SetCompressor /SOLID lzma
Name "Orvalis"
OutFile "${OUTFILE}"
; The uninstaller is signed once NSIS has made it and before it is packed, so that the one setup
; writes carries the signature; then the installer itself.
!ifdef SIGN
    !uninstfinalize '${SIGN} "%1"' = 0
    !finalize '${SIGN} "%1"' = 0
!endif
!ifdef SIGNED_PLUGINS
    !addplugindir /${TARGET} "${SIGNED_PLUGINS}"
!endif
!ifdef UNINSTALLER_COPY
    !uninstfinalize 'cp "%1" "${UNINSTALLER_COPY}"' = 0
!endif
InstallDir "$PROGRAMFILES64\Orvalis"
RequestExecutionLevel admin
; A half-replaced installation is worse than a stopped one.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show
BrandingText "Orvalis ${VERSION}"

VIProductVersion ${VERSION}
VIAddVersionKey ProductName "Orvalis"
VIAddVersionKey CompanyName "${COMPANY}"
VIAddVersionKey ProductVersion ${VERSION}
VIAddVersionKey FileVersion ${VERSION}
VIAddVersionKey FileDescription "Orvalis setup"
VIAddVersionKey LegalCopyright "${COPYRIGHT}"

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include WinCore.nsh
!include WordFunc.nsh
!include x64.nsh
!define /ifndef OPEN_EXISTING 3

!include setup_library.nsh
!include installation.nsh
!include settings.nsh
!include connection.nsh
!include database_steps.nsh
!include database_page.nsh

!define ConsoleShortcut "$SMPROGRAMS\Orvalis Configuration.lnk"

!define MUI_CUSTOMFUNCTION_ABORT OnCancel
!define MUI_ICON "${CONSOLE_ICON}"
!define MUI_UNICON "${CONSOLE_ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderPageOverInstallation
!insertmacro MUI_PAGE_DIRECTORY
Page custom DatabasePage DatabasePageLeave
; The details stay until Next, for a look at what setup found and did.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Orvalis is installed in $INSTDIR.$\r$\n$\r$\nThe setup log is $LogFile."
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowSetupLog
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the setup log"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Notepad, which every Windows has, whatever opens .log files there.
Function ShowSetupLog
    Exec '"$WINDIR\notepad.exe" "$LogFile"'
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Orvalis needs a 64-bit Windows." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ; The x86 installer too installs into the 64-bit Program Files and registers there.
    SetRegView 64
    SetShellVarContext all
    InitPluginsDir
    File "/oname=$PLUGINSDIR\orvsetup.dll" "${ORVSETUP_DLL}"
    File "/oname=$PLUGINSDIR\sqlserver.sql" "${SCHEMA_SCRIPT}"
    File "/oname=$PLUGINSDIR\sqlserver-upgrade.sql" "${UPGRADE_SCRIPT}"
    ; Started by the database page to ask a server: it asks and ends (database_page.nsh).
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/PROBE=" $ProbeResults
    ${IfNot} ${Errors}
        Call Probe
        Call UnloadSetupLibrary
        Quit
    ${EndIf}
    Call FindInstallation
    Call ChooseInstallationFolder
    ${If} $0 != ""
        Push $0
        Call FailBeforeInstalling
    ${EndIf}
    Call IsDowngrade
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/DOWNGRADE" $R1
    ${If} $0 == 1
    ${AndIf} ${Errors}
        ${If} ${Silent}
            Push "Orvalis $InstalledVersion, newer than this setup's ${VERSION}, is installed in $InstalledFolder: setup replaces it with the older version only when run with /DOWNGRADE."
            Call FailBeforeInstalling
        ${EndIf}
        ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Orvalis $InstalledVersion is installed in $InstalledFolder, newer than this setup's ${VERSION}.$\r$\n$\r$\nReplace it with the older version ${VERSION}? The older console may not work with what the newer version set up." IDYES`
            Call UnloadSetupLibrary
            SetErrorLevel 1
            Quit
        ${EndIf}
    ${EndIf}
    ClearErrors
    Call ReadCommandLine
FunctionEnd

; Stops setup before it has created anything, with the reason from the stack and exit status 2:
; over an installation the reason goes into its log too.
Function FailBeforeInstalling
    Pop $R0
    ${If} ${FileExists} "$InstalledFolder\*.*"
        StrCpy $LogFile "$InstalledFolder\${SetupLogName}"
        ${Log} "Orvalis ${VERSION} setup (${TARGET}) started"
        ${Log} "Setup failed: $R0"
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP $R0 /SD IDOK
    Call UnloadSetupLibrary
    SetErrorLevel 2
    Quit
FunctionEnd

Function .onInstSuccess
    Call UnloadSetupLibrary
FunctionEnd

Function .onInstFailed
    Call UnloadSetupLibrary
FunctionEnd

Function .onGUIEnd
    Call UnloadSetupLibrary
FunctionEnd

; Over an installation setup installs into its folder: there is nothing to choose.
Function SkipFolderPageOverInstallation
    ${IfThen} $InstalledFolder != "" ${|} Abort ${|}
FunctionEnd

; What can stop setup comes first, a running program of the installation, then the database: when
; either fails, no program is replaced and the log holds why.
Section "-Database"
    CreateDirectory $INSTDIR
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        ${FailWith} "The folder $INSTDIR cannot be created."
    ${EndIf}
    StrCpy $LogFile "$INSTDIR\${SetupLogName}"
    ; Nobody presses OK in a silent run, and the page showed the library's boxes already: it writes
    ; their reasons here.
    Push $LogFile
    System::Call 'kernel32::SetEnvironmentVariable(t "ORVSETUP_ERROR_LOG", t s) i'
    ${Log} "Orvalis ${VERSION} setup (${TARGET}) started"
    ${GetOSEditionString} $0
    ${Log} "GetOSEditionString: $0"
    ${GetCurrentUserAndDomain} $0
    ${Log} "GetCurrentUserAndDomain: $0"
    ${Log} "Installation folder: $INSTDIR"
    ${If} $InstalledVersion != ""
        ${Log} "Installed already: Orvalis $InstalledVersion in $InstalledFolder"
    ${EndIf}
    Call WaitForPrograms
    ${If} $0 != ""
        ${FailWith} $0
    ${EndIf}
    Call PrepareDatabase
SectionEnd

; The library takes an ANSI path, which cannot name every folder: the file is named from the
; current folder, which SetOutPath made the installation's.
!macro InstallProgram file source
    File "/oname=${file}" "${source}"
    ${GetFileProductVersion} $0 ".\${file}"
    ${IfThen} $0 == "" ${|} StrCpy $0 "none" ${|}
    ${Log} "Installed $INSTDIR\${file}, product version: $0"
!macroend

Section "-Programs"
    SetOutPath $INSTDIR
!ifdef ORVCONSOLE_EXE
    !insertmacro InstallProgram orvconsole.exe "${ORVCONSOLE_EXE}"
    CreateShortcut "${ConsoleShortcut}" "$INSTDIR\orvconsole.exe"
    ${Log} "Created the shortcut ${ConsoleShortcut}"
!endif
    !insertmacro InstallProgram orvtrigger.exe "${ORVTRIGGER_EXE}"
    Call WriteSettings

    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; An older version's entry goes whole: one entry, with this version's values only.
    DeleteRegKey HKLM "${UninstallKey}"
    WriteRegStr HKLM "${UninstallKey}" DisplayName "Orvalis"
    WriteRegStr HKLM "${UninstallKey}" DisplayVersion "${VERSION}"
    WriteRegStr HKLM "${UninstallKey}" InstallLocation "$INSTDIR"
    WriteRegStr HKLM "${UninstallKey}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UninstallKey}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UninstallKey}" NoModify 1
    WriteRegDWORD HKLM "${UninstallKey}" NoRepair 1
    ; What the list of installed programs shows beside the name: the uninstaller carries the
    ; console's icon, and the size is the folder's in KiB.
    WriteRegStr HKLM "${UninstallKey}" Publisher "${COMPANY}"
    WriteRegStr HKLM "${UninstallKey}" DisplayIcon "$INSTDIR\uninstall.exe,0"
    WriteRegStr HKLM "${UninstallKey}" HelpLink "${SUPPORT_URL}"
    WriteRegStr HKLM "${UninstallKey}" URLInfoAbout "${SUPPORT_URL}"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UninstallKey}" EstimatedSize $0
    ${Log} "Registered the uninstaller $INSTDIR\uninstall.exe"
    ${Log} "Setup finished"
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Removes what setup installed and nothing else. The database stays, and so does orv.ini unless
; the person uninstalling asks; the folder goes only when nothing else is left in it. Users' own
; settings (%LOCALAPPDATA%\Orvalis) stay in their profiles. A running program leaves everything
; as it is.
Section "Uninstall"
    Call un.WaitForPrograms
    ${If} $0 != ""
        StrCpy $LogFile "$INSTDIR\${SetupLogName}"
        ${Log} "Uninstall failed: $0"
        ; The details line cuts a long reason; the box shows it whole.
        MessageBox MB_OK|MB_ICONSTOP "Uninstall failed: $0" /SD IDOK
        Abort
    ${EndIf}
!ifdef ORVCONSOLE_EXE
    Delete "${ConsoleShortcut}"
    Delete "$INSTDIR\orvconsole.exe"
!endif
    Delete "$INSTDIR\orvtrigger.exe"
    Delete "$INSTDIR\${SetupLogName}"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Remove orv.ini, the console's connection settings, too?" /SD IDNO IDNO +2
    Delete "$INSTDIR\orv.ini"
    DeleteRegKey HKLM "${UninstallKey}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
