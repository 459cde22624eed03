# One static library per folder of src/, made from every source file below it.
# A folder without sources yet makes no library. Each module links all the
# modules before it in Q11_MODULE_ORDER, so dependencies only point downwards.
function(q11_add_module module)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${module}/*.cpp
       ${PROJECT_SOURCE_DIR}/src/${module}/*.h
       ${PROJECT_SOURCE_DIR}/src/${module}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/src/app/main\\.cpp$|/src/sync/server/ServerMain\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    return()
  endif()
  set(target q11_${module})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${Q11_WARNINGS})
  if(module STREQUAL "platform")
    target_link_libraries(${target} PUBLIC
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::SerialPort Qt6::Svg
      PkgConfig::SQLITE3 PkgConfig::LIBCURL PkgConfig::LIBZIP PkgConfig::QRENCODE PkgConfig::ARGON2
      OpenSSL::Crypto ZLIB::ZLIB)
  else()
    foreach(lower IN LISTS Q11_MODULES)
      target_link_libraries(${target} PUBLIC q11_${lower})
    endforeach()
    if(NOT Q11_MODULES)
      target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    endif()
  endif()
  set(Q11_MODULES ${Q11_MODULES} ${module} PARENT_SCOPE)
endfunction()
