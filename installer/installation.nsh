; The installation already on this machine: where it is, its version, and whether one of its
; programs is running, which would leave it half replaced or half removed.

!define UninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalis"

Var InstalledVersion ; "" when Orvalis is not installed
Var InstalledFolder
Var GivenFolder ; what /D= says, as given; "" without it

; Reads the installed version's entry. NSIS takes /D= off its own copy of the command line, so
; the process's command line is asked what was given.
Function FindInstallation
    ReadRegStr $InstalledVersion HKLM "${UninstallKey}" DisplayVersion
    ReadRegStr $InstalledFolder HKLM "${UninstallKey}" InstallLocation
    ; An entry whose folder lost its uninstaller (the folder deleted by hand) names no installation
    ; any more: it holds nothing to keep, and setup replaces the entry wherever it installs.
    ${IfNot} ${FileExists} "$InstalledFolder\uninstall.exe"
        StrCpy $InstalledVersion ""
        StrCpy $InstalledFolder ""
    ${EndIf}
    System::Call 'kernel32::GetCommandLine() t .R0'
    ; NSIS takes everything after " /D=" as the folder, so this does too.
    ${WordFind} $R0 " /D=" "+1}" $GivenFolder
    ${IfThen} $GivenFolder == $R0 ${|} StrCpy $GivenFolder "" ${|}
FunctionEnd

; The folder without the backslashes that may end it, for comparing two.
!macro BareFolder result folder
    StrCpy ${result} `${folder}`
    ${Do}
        StrCpy $R9 ${result} "" -1
        ${IfThen} $R9 != "\" ${|} ${ExitDo} ${|}
        StrCpy ${result} ${result} -1
    ${Loop}
!macroend

; Where setup installs: one installation per machine, so over one into its folder. Sets $0 to the
; reason to stop, or to "". A /D= that NSIS could not take as a folder (it then keeps its default
; silently), on a drive or share that does not exist, or naming another folder than the
; installation's, stops setup before anything is created.
Function ChooseInstallationFolder
    StrCpy $0 ""
    ${If} $GivenFolder != ""
        !insertmacro BareFolder $R0 $GivenFolder
        !insertmacro BareFolder $R1 $INSTDIR
        ${GetRoot} $R1 $R2
        ${If} $R0 != $R1
        ${OrIfNot} ${FileExists} "$R2\*.*"
            StrCpy $0 "/D=$GivenFolder is no folder setup can install into: give the full path of a folder on a drive of this computer, last on the command line and without quotes, also when it holds blanks."
            Return
        ${EndIf}
        ${If} $InstalledFolder != ""
            !insertmacro BareFolder $R2 $InstalledFolder
            ${If} $R0 != $R2
                StrCpy $0 "Orvalis $InstalledVersion is installed in $InstalledFolder, and setup installs only there: one installation per computer. Uninstall it first to install into $GivenFolder."
                Return
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${IfThen} $InstalledFolder != "" ${|} StrCpy $INSTDIR $InstalledFolder ${|}
FunctionEnd

; Sets $0 to 1 when the installed version is newer than this setup's.
Function IsDowngrade
    StrCpy $0 0
    ${If} $InstalledVersion != ""
        ${VersionCompare} $InstalledVersion ${VERSION} $R0
        ${IfThen} $R0 == 1 ${|} StrCpy $0 1 ${|}
    ${EndIf}
FunctionEnd

; The installer's and the uninstaller's copies (prefix "" and "un.") of the check for running
; programs; $R0 to $R3 are scratch.
!macro RunningProgramFunctions prefix action retry
; Sets $0 to 1 when a program runs from the file $R0. Windows, as Wine, refuses to open a running
; program's file for writing whatever the sharing asked for, also when it runs in another user's
; session; renaming it would succeed. Any other refusal (a read-only file, a missing one) is no
; running program: copying or deleting the file reports it then.
Function ${prefix}ProgramRuns
    Push $R0
    System::Call 'kernel32::CreateFile(t s, i ${GENERIC_WRITE}, \
        i ${FILE_SHARE_READ}|${FILE_SHARE_WRITE}|${FILE_SHARE_DELETE}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .R2 ?e'
    Pop $R3
    ${If} $R2 P<> ${INVALID_HANDLE_VALUE}
        System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
    ${If} $R3 = ${ERROR_SHARING_VIOLATION}
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
FunctionEnd

; Waits for the program $R1 to stop running from $INSTDIR\$R0: the person is asked to close it,
; as often as they press Retry. Sets $0 to "", or to the reason to stop when they cancel (at once
; in a silent run).
Function ${prefix}WaitForProgram
    StrCpy $R0 "$INSTDIR\$R0"
    ${Do}
        Call ${prefix}ProgramRuns
        ${IfThen} $0 != 1 ${|} ${ExitDo} ${|}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "$R1 is running from $INSTDIR: ${action} it while it runs.$\r$\n$\r$\nClose it (also in other users' sessions), then press Retry." \
            /SD IDCANCEL IDRETRY +3
        StrCpy $0 "$R1 is running from $INSTDIR: close it and ${retry}."
        Return
    ${Loop}
    StrCpy $0 ""
FunctionEnd

; Sets $0 to "" when no program of the installation runs, else to the reason to stop.
Function ${prefix}WaitForPrograms
    StrCpy $R0 orvconsole.exe
    StrCpy $R1 "Orvalis Configuration (orvconsole.exe)"
    Call ${prefix}WaitForProgram
    ${If} $0 == ""
        ; With /showresult it waits at its message box.
        StrCpy $R0 orvtrigger.exe
        StrCpy $R1 "The scan-request client (orvtrigger.exe)"
        Call ${prefix}WaitForProgram
    ${EndIf}
FunctionEnd
!macroend
!insertmacro RunningProgramFunctions "" "setup cannot replace" "run setup again"
!insertmacro RunningProgramFunctions "un." "the uninstaller cannot remove" "uninstall again"
