; The connection strings setup hands to orvsetup.dll, and the quoting that keeps typed names and
; passwords from changing what a connection string or a statement says.

; Every occurrence of one character doubled: `"` inside a quoted connection-string value, `]`
; inside a bracketed T-SQL name.
!macro DoubledCharacter result text character
    Push `${character}`
    Push `${text}`
    Call DoubledCharacter
    Pop ${result}
!macroend
!define DoubledCharacter "!insertmacro DoubledCharacter"

Function DoubledCharacter
    Exch $0 ; text
    Exch
    Exch $1 ; character
    Push $2 ; position
    Push $3 ; the character there
    Push $4 ; result
    StrCpy $4 ""
    StrCpy $2 0
    ${Do}
        StrCpy $3 $0 1 $2
        ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
        StrCpy $4 "$4$3"
        ${IfThen} $3 == $1 ${|} StrCpy $4 "$4$3" ${|}
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $0 $4
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; The value as it stands in an OLE DB connection string: bare, or in double quotes with inner
; ones doubled when it holds a semicolon or a double quote, begins with a single quote, or begins
; or ends with a blank.
!macro OleDbValue result value
    Push `${value}`
    Call OleDbValue
    Pop ${result}
!macroend
!define OleDbValue "!insertmacro OleDbValue"

Function OleDbValue
    Exch $0 ; value
    Push $1 ; the value with doubled double quotes
    Push $2 ; the value with doubled semicolons: differs when it holds one
    Push $3 ; first, then last character
    ${DoubledCharacter} $1 $0 '"'
    ${DoubledCharacter} $2 $0 ";"
    StrCpy $3 $0 1
    ${If} $1 != $0
    ${OrIf} $2 != $0
    ${OrIf} $3 == "'"
    ${OrIf} $3 == " "
    ${OrIf} $3 == "$\t"
        StrCpy $0 '"$1"'
    ${Else}
        StrCpy $3 $0 "" -1
        ${If} $3 == " "
        ${OrIf} $3 == "$\t"
            StrCpy $0 '"$1"'
        ${EndIf}
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; An OLE DB connection string to the chosen server, with the chosen login or (integrated 1) the
; Windows account that runs setup, and to the named database or ("") the login's default one.
; The password goes in here and nowhere else: never into the log or orv.ini.
!macro ConnectionString result database integrated
    Push `${integrated}`
    Push `${database}`
    Call ConnectionString
    Pop ${result}
!macroend
!define ConnectionString "!insertmacro ConnectionString"

Function ConnectionString
    Exch $0 ; database
    Exch
    Exch $1 ; integrated
    Push $2 ; one quoted value
    Push $3 ; the connection string
    ${OleDbValue} $2 $Server
    StrCpy $3 "Provider=SQLOLEDB;Data Source=$2"
    ${If} $0 != ""
        ${OleDbValue} $2 $0
        StrCpy $3 "$3;Initial Catalog=$2"
    ${EndIf}
    ${If} $1 == 1
        StrCpy $3 "$3;Integrated Security=SSPI"
    ${Else}
        ${OleDbValue} $2 $Login
        StrCpy $3 "$3;User ID=$2"
        ${OleDbValue} $2 $Password
        StrCpy $3 "$3;Password=$2"
    ${EndIf}
    StrCpy $0 $3
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
