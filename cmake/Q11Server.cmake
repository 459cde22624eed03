# The data server and link server program. Its main() stays out of the sync
# module's glob; the sync tests start it as a real process.
add_executable(q11-server ${PROJECT_SOURCE_DIR}/src/sync/server/ServerMain.cpp)
target_link_libraries(q11-server PRIVATE q11_sync)
target_compile_options(q11-server PRIVATE ${Q11_WARNINGS})
if(TARGET test_sync)
  add_dependencies(test_sync q11-server)
  target_compile_definitions(test_sync PRIVATE Q11_SERVER_EXE="$<TARGET_FILE:q11-server>")
endif()
