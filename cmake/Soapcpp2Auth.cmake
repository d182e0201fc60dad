# Run with cmake -P: makes the SOAP proxy of the authentication service in OUT_DIR
# from the interface file SOURCE, with the global header and fault serializers
# beside it, and makes every received array take its length from its items.
foreach(var SOAPCPP2 SOURCE OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Soapcpp2Auth: ${var} not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${SOAPCPP2} -C -L -x -w -z1 -qauthSrvc -d ${OUT_DIR} ${SOURCE}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soapcpp2 failed on ${SOURCE}: ${err}")
endif()
file(WRITE ${OUT_DIR}/env.gsoap "// Global SOAP header and fault serializers.\n")
execute_process(COMMAND ${SOAPCPP2} -C -L -x -w -penv -d ${OUT_DIR} ${OUT_DIR}/env.gsoap
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soapcpp2 failed on the global serializers: ${err}")
endif()

# A SOAP-encoded array declares its length in its arrayType attribute; the
# generated reader would size the array by it. Read item by item instead.
file(READ ${OUT_DIR}/authSrvcC.cpp code)
string(REGEX MATCHALL "if \\(\\*soap->arraySize\\)" hits "${code}")
list(LENGTH hits count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "Soapcpp2Auth: expected 2 declared-length array readers, found ${count}")
endif()
string(REPLACE "if (*soap->arraySize)" "if (false) /* length from the items received */" code "${code}")
file(WRITE ${OUT_DIR}/authSrvcC.cpp "${code}")

# The run time's global namespace table is the service's table.
file(WRITE ${OUT_DIR}/authSrvcNamespaces.cpp "#include \"envH.h\"\n#include \"VyrAuth.nsmap\"\n")
