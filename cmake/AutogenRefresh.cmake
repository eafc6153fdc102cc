# With Ninja, CMake 3.25 re-runs moc only for headers it already knew: a Q_OBJECT header added later
# (picked up by a glob) gets no moc, and linking fails with "undefined reference to vtable". When the
# list of a target's files changes, forget the target's moc timestamp so that moc runs again.
function(vesk_refresh_autogen_when_files_change target)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.files")
    set(old "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" old)
    endif()
    if(NOT old STREQUAL "${ARGN}")
        file(WRITE "${list_file}" "${ARGN}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()
