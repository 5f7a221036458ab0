; The installation already on this machine: where it is and its version.

!define UninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalis"

Var InstalledVersion ; "" when Orvalis is not installed
Var InstalledFolder

; Reads the installed version's entry; setup goes into its folder unless /D= names another. NSIS
; takes /D= off its own copy of the command line, so the process's command line is asked.
Function FindInstallation
    ReadRegStr $InstalledVersion HKLM "${UninstallKey}" DisplayVersion
    ReadRegStr $InstalledFolder HKLM "${UninstallKey}" InstallLocation
    System::Call 'kernel32::GetCommandLine() t .R0'
    ClearErrors
    ${GetOptions} $R0 "/D=" $R1
    ${If} ${Errors}
    ${AndIf} $InstalledFolder != ""
        StrCpy $INSTDIR $InstalledFolder
    ${EndIf}
    ClearErrors
FunctionEnd
