# Authenticode signatures of the Windows deliverables. Given a certificate, the build signs each
# deliverable as it is made (cmake/sign.sh), before an installer packs it, and the artefact check
# verifies every signature (cmake/check-signature.sh). Without one the files stay unsigned and
# nothing checks signatures. The test command signs with a test certificate
# (scripts/make-test-certificate.sh); the README says how to sign a release.

set(ORV_SIGNING_CERTIFICATE "" CACHE FILEPATH
    "Authenticode certificate: a PKCS#12 file (.pfx, .p12), or a PEM certificate chain with ORV_SIGNING_KEY; empty: unsigned")
set(ORV_SIGNING_KEY "" CACHE FILEPATH "The PEM private key of a PEM ORV_SIGNING_CERTIFICATE")
set(ORV_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server that countersigns each signature; empty: none")
set(ORV_SIGNING_ROOTS "" CACHE FILEPATH
    "PEM certificates the signature checks trust (the test root); empty: the system's certificates")

# The command that signs the file given after it, as a list.
set(ORV_SIGN_COMMAND)
if(ORV_SIGNING_CERTIFICATE)
    find_program(ORV_OSSLSIGNCODE osslsigncode REQUIRED)
    set(ORV_SIGN_COMMAND ${CMAKE_CURRENT_LIST_DIR}/sign.sh --description ${ORV_PRODUCT_NAME} --url ${ORV_SUPPORT_URL})
    if(ORV_SIGNING_KEY)
        list(APPEND ORV_SIGN_COMMAND --key ${ORV_SIGNING_KEY})
    endif()
    if(ORV_TIMESTAMP_URL)
        list(APPEND ORV_SIGN_COMMAND --timestamp ${ORV_TIMESTAMP_URL})
    endif()
    list(APPEND ORV_SIGN_COMMAND ${ORV_SIGNING_CERTIFICATE})
endif()

# orv_sign(<target>): the target's file is signed each time it is linked.
function(orv_sign target)
    if(ORV_SIGN_COMMAND)
        add_custom_command(TARGET ${target} POST_BUILD COMMAND ${ORV_SIGN_COMMAND} $<TARGET_FILE:${target}>
                           COMMENT "Signing $<TARGET_FILE_NAME:${target}>" VERBATIM)
    endif()
endfunction()

# orv_check_signature(<name> <file>): with a certificate given, a test, <name>_signature, that the
# file carries a valid SHA-256 signature (time-stamped when a time-stamp server is given).
function(orv_check_signature name file)
    if(NOT ORV_SIGN_COMMAND)
        return()
    endif()
    set(timestamped)
    if(ORV_TIMESTAMP_URL)
        set(timestamped --timestamped)
    endif()
    add_test(NAME ${name}_signature
             COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-signature.sh ${timestamped} ${file} ${ORV_SIGNING_ROOTS})
endfunction()
