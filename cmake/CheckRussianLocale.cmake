# Fails unless the C library can switch to ru_RU.UTF-8.
execute_process(COMMAND locale -a OUTPUT_VARIABLE locales RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "locale -a failed: install locales")
endif()
string(TOLOWER "${locales}" locales)
if(NOT locales MATCHES "ru_ru\\.utf-?8")
    message(FATAL_ERROR "ru_RU.UTF-8 is not generated: install locales and run "
        "\"localedef -i ru_RU -f UTF-8 ru_RU.UTF-8\" (scripts/test.sh does both)")
endif()
