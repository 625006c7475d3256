# Tests of the working set: working file and its read finish, working-file
# dialogs and title, start-up through the first paint, back-end path file.
if(TARGET vexa_workset AND TARGET platform_test)
  vexa_add_test(test_shell_workset LABEL shell GUI
    SOURCES working_file_test.cpp work_support_test.cpp startup_test.cpp
    LIBS vexa_workset platform_test)
endif()
