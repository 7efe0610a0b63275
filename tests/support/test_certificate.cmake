# A self-signed certificate for 127.0.0.1, made when the build is configured so that no private
# key lives in the repository. The HTTPS stand-ins serve it; tests trust it explicitly.
find_program(TAMBER_OPENSSL openssl REQUIRED)
set(TAMBER_TEST_TLS_DIR ${PROJECT_BINARY_DIR}/tests/tls)
if(NOT EXISTS ${TAMBER_TEST_TLS_DIR}/cert.pem OR NOT EXISTS ${TAMBER_TEST_TLS_DIR}/key.pem)
  file(MAKE_DIRECTORY ${TAMBER_TEST_TLS_DIR})
  execute_process(
    COMMAND ${TAMBER_OPENSSL} req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650
            -keyout key.pem -out cert.pem -subj /CN=127.0.0.1
            -addext subjectAltName=IP:127.0.0.1
    WORKING_DIRECTORY ${TAMBER_TEST_TLS_DIR}
    RESULT_VARIABLE _tls_result OUTPUT_QUIET ERROR_VARIABLE _tls_error)
  if(NOT _tls_result EQUAL 0)
    message(FATAL_ERROR "Could not make the test certificate with openssl: ${_tls_error}")
  endif()
endif()
