# The page: kinhold.html with its .js, .wasm and .data (the content), and the files that let a phone
# keep it offline (a web manifest, a service worker and an icon) copied beside them.
set(web "${CMAKE_SOURCE_DIR}/web")
set_target_properties(kinhold PROPERTIES SUFFIX ".html")
target_link_options(kinhold PRIVATE
  -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 -sEXIT_RUNTIME=0
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  -lidbfs.js
  "SHELL:--shell-file ${web}/shell.html"
  "SHELL:--pre-js ${web}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
set_property(TARGET kinhold APPEND PROPERTY LINK_DEPENDS "${web}/shell.html;${web}/pre.js")
file(GLOB_RECURSE kinhold_web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET kinhold APPEND PROPERTY LINK_DEPENDS "${kinhold_web_content}")
foreach(f sw.js manifest.webmanifest icon.svg)
  configure_file("${web}/${f}" "${CMAKE_BINARY_DIR}/${f}" COPYONLY)
endforeach()

# The same objects linked for node: the program reads the real content and data folders through the
# host's file system, so the script tests run against it as they do against the native build
# (build-web/kinhold-node, a launcher, stands in for the binary; tests/web/run-script-tests.sh).
add_executable(kinhold-node $<TARGET_OBJECTS:kinhold_main>)
target_link_libraries(kinhold-node PRIVATE ${kinhold_main_links})
kinhold_own_target(kinhold-node)
set_target_properties(kinhold-node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(kinhold-node PRIVATE
  -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=1 -sNODERAWFS=1 -sENVIRONMENT=node)
# node 20's fetch cannot read a file path, and emscripten's loader tries it first for the wasm.
file(WRITE "${CMAKE_BINARY_DIR}/kinhold-node.in"
  "#!/bin/sh\nexec node --no-experimental-fetch \"$(dirname \"$0\")/kinhold-node.js\" \"$@\"\n")
file(COPY_FILE "${CMAKE_BINARY_DIR}/kinhold-node.in" "${CMAKE_BINARY_DIR}/kinhold-node" ONLY_IF_DIFFERENT)
file(CHMOD "${CMAKE_BINARY_DIR}/kinhold-node" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
